#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

// The snapshot program photographs what each product registers: for every interface size
// and every mode, a component (an editor, or a sheet of controls), after its asynchronous
// steps have run, into "<build>/snapshots/<product>/<size>-<mode>.png", and checks the
// picture's size. To add a product or a sheet, drop a file into this folder (it is built
// into the program by itself) that defines a registration at namespace scope:
//
//     static const brivane::snapshots::Registration fennrow {{
//         "fennrow", { "Small", "Medium", "Large" }, { "default", "bypassed" },
//         [] (const brivane::snapshots::Shot& shot) { ... return a Subject ... },
//         [] (const brivane::snapshots::Shot& shot) { return juce::Rectangle<int> (0, 0, 978, 615) ...; } }};
//
// and link what it needs in this folder's CMakeLists.txt.
namespace brivane::snapshots
{
    struct Shot
    {
        juce::String size, mode;
        int sizeIndex = 0, modeIndex = 0;
    };

    // What is photographed, with whatever must stay alive for it (a processor, a core).
    class Subject
    {
    public:
        virtual ~Subject() = default;
        virtual juce::Component& component() = 0;

        // Asked after component(): why the picture would not show what the shot says it
        // shows; empty when it does. A reason fails the shot.
        virtual juce::String problem() { return {}; }
    };

    struct Sheet
    {
        juce::String product;                 // folder below "snapshots"
        juce::StringArray sizes { "Default" };
        juce::StringArray modes { "default" };
        std::function<std::unique_ptr<Subject> (const Shot&)> create;
        // The picture's size in pixels; when empty, the component's own size (not empty).
        std::function<juce::Rectangle<int> (const Shot&)> expectedSize;
    };

    struct Registration
    {
        explicit Registration (Sheet);
    };

    const std::vector<Sheet>& registeredSheets();

    // A processor's own editor (asked for as a host does), kept with the processor.
    // `prepare` runs on the processor first (to set the interface size, say).
    std::unique_ptr<Subject> editorOf (std::unique_ptr<juce::AudioProcessor>,
                                       const std::function<void (juce::AudioProcessor&)>& prepare = {});

    // A product's processor as an install leaves it: its factory presets written first (once
    // per run), so that its editor opens on the default preset, loaded.
    template <typename Processor>
    std::unique_ptr<Processor> installed (bool (*writeFactoryPresets) (juce::String& error))
    {
        static const bool written = [writeFactoryPresets]
        {
            juce::String error;
            return writeFactoryPresets (error);
        }();
        juce::ignoreUnused (written);
        return std::make_unique<Processor>();
    }

    // Any component, with an owner of whatever it refers to.
    template <typename Owner>
    std::unique_ptr<Subject> componentOf (std::unique_ptr<Owner> owner, std::function<juce::Component& (Owner&)> get)
    {
        struct Held : Subject
        {
            std::unique_ptr<Owner> owner;
            std::function<juce::Component& (Owner&)> get;
            juce::Component& component() override { return get (*owner); }
        };
        auto held = std::make_unique<Held>();
        held->owner = std::move (owner);
        held->get = std::move (get);
        return held;
    }
}
