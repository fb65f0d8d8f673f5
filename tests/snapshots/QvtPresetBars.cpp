// The two preset bars over a small preset tree, for review: the framework bar (470 x 56,
// its commands on, as later products of the framework show it) and Revalo's product bar
// (329 x 41), each alone, with its popup open below it, and its save-as-new form. Revalo
// keeps both out of sight, so these pictures are where they are seen.
#include "SnapshotRegistry.h"

#include <framework/qvt/editor/PresetMenuComponent.h>
#include <platform/Dialogs.h>
#include <products/revalo/BrivaneRevaloAudioProcessor.h>
#include <products/revalo/editor/BrivaneRevaloPresetMenuComponent.h>

#include <optional>

namespace brivane::snapshots
{
namespace
{
    namespace platform = brivane::platform;

    // Menus open inside the picture (as children of `parent`); other requests are kept to be
    // drawn as the real service's windows.
    class InPictureDialogs : public platform::Dialogs
    {
    public:
        explicit InPictureDialogs (juce::Component& p) : parent (p) {}

        void show (platform::DialogRequest request, Callback onAnswer) override
        {
            if (request.kind == platform::DialogKind::menu)
            {
                request.menuOptions = request.menuOptions.withParentComponent (&parent);
                system.show (std::move (request), std::move (onAnswer));
                return;
            }
            last = std::move (request);
        }

        juce::Component& parent;
        platform::SystemDialogs system;
        std::optional<platform::DialogRequest> last;
    };

    // Factory presets carry "factory" in their root's first attribute.
    void writePreset (BrivaneRevaloAudioProcessor& processor, const juce::String& relative, bool factory = false)
    {
        const auto state = processor.getPresetXml();
        juce::XmlElement root (state->getTagName());
        if (factory)
            root.setAttribute ("type", "factory");
        for (int i = 0; i < state->getNumAttributes(); ++i)
            root.setAttribute (state->getAttributeName (i), state->getAttributeValue (i));
        for (const auto* child : state->getChildIterator())
            root.addChildElement (new juce::XmlElement (*child));

        const auto file = processor.presetModel->getPresetFolder().getChildFile (relative + "." + processor.presetModel->extension);
        file.getParentDirectory().createDirectory();
        root.writeTo (file);
    }

    // A processor over a small tree of factory and user presets, "Warm Tape" current.
    std::unique_ptr<BrivaneRevaloAudioProcessor> processorWithPresets()
    {
        auto processor = std::make_unique<BrivaneRevaloAudioProcessor>();
        for (const auto* name : { "Factory/Half Speed", "Factory/Octave Down", "Factory/_01 Tape/Warm Tape", "Factory/_01 Tape/Worn Tape",
                                  "Factory/_02 Vinyl/Slow Spin" })
            writePreset (*processor, name, true);
        for (const auto* name : { "User/Bank 1/Drift", "User/Bank 1/Long Fall", "User/Bank 2/Stop", "User/Pad Swell" })
            writePreset (*processor, name);
        processor->presetModel->getPresetFolder().getChildFile ("User/Empty Bank").createDirectory();
        processor->presetModel->loadPreset (processor->presetModel->getPresetFolder()
                                                .getChildFile ("Factory/_01 Tape/Warm Tape." + processor->presetModel->extension)
                                                .getFullPathName(),
                                            true);
        return processor;
    }

    void press (juce::Component& listener, juce::Component& target)
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), target.getLocalBounds().getCentre().toFloat(),
                                  juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::MouseInputSource::defaultPressure,
                                  0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now, {}, now, 1, false);
        listener.mouseDown (e);
    }

    // A bar on the editors' dark ground, with room below it for its popup when one opens.
    class BarPicture : public juce::Component
    {
    public:
        BarPicture (bool framework, const juce::String& mode)
            : processor (processorWithPresets()), dialogs (*this), scoped (dialogs)
        {
            setOpaque (true);
            const auto popup = mode == "popup";
            if (framework)
            {
                auto* bar = new juce::PresetMenuComponent (*processor->presetModel, *processor);
                bar->showPresetCommands = true;
                bar->showFileCommands = true;
                bar->addComponents();
                bar->setBounds (0, 0, 470, 56);
                owned.reset (bar);
                setSize (470, popup ? 460 : 56);
                addAndMakeVisible (bar);
                if (popup)
                    openPopup = [bar] { press (*bar->selectionBox, bar->selectionBox->nameLabel); };
                else if (mode == "save-form")
                    bar->saveAsNewPreset();
            }
            else
            {
                auto* bar = new BrivaneRevaloPresetMenuComponent (*processor->presetModel);
                bar->setBounds (0, 0, 329, 41);
                owned.reset (bar);
                setSize (329, popup ? 300 : 41);
                addAndMakeVisible (bar);
                if (popup)
                    openPopup = [bar] { press (*bar, bar->nameLabel); };
                else if (mode == "save-form")
                    bar->saveAsNewPreset();
            }

            // A form is drawn as the window the real service would show for it.
            if (dialogs.last.has_value() && dialogs.last->kind == platform::DialogKind::form)
            {
                form = platform::createAlertWindow (*dialogs.last);
                form->setOpaque (true);
            }
        }

        ~BarPicture() override
        {
            juce::PopupMenu::dismissAllActiveMenus();
            form.reset();
            owned.reset();
        }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xFF17191A)); }

        // The popup opens just before the picture is taken: JUCE closes a menu whose
        // application has no focused window at its first timer tick.
        juce::Component& subject()
        {
            if (openPopup)
                std::exchange (openPopup, {})();
            if (form != nullptr)
                return *form;
            return *this;
        }

    private:
        std::unique_ptr<BrivaneRevaloAudioProcessor> processor;
        InPictureDialogs dialogs;
        platform::ScopedDialogs scoped;
        std::unique_ptr<juce::Component> owned;
        std::unique_ptr<juce::AlertWindow> form;
        std::function<void()> openPopup;
    };

    const Registration presetBars { { "qvt-preset-bars", { "Framework", "Product" }, { "bar", "popup", "save-form" },
                                      [] (const Shot& shot)
    {
        return componentOf<BarPicture> (std::make_unique<BarPicture> (shot.sizeIndex == 0, shot.mode),
                                        [] (BarPicture& p) -> juce::Component& { return p.subject(); });
    } } };
}
}
