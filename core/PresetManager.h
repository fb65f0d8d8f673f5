#pragma once

#include <core/ModuleInterfaces.h>
#include <core/PreferenceManager.h>

#include <functional>
#include <mutex>

namespace brivane
{
    enum class StepDirection : int
    {
        next = 0,
        previous = 1
    };

    // The core's preset files; change listeners hear of every new current preset.
    class IPresetManager : public juce::ChangeBroadcaster
    {
    public:
        ~IPresetManager() override = default;

        virtual void stepToNextPreset (StepDirection direction) = 0;
        virtual void loadPreset (juce::File file) = 0;
        virtual void savePreset (juce::File file) = 0;
        virtual void loadDefaultPreset() = 0;
        virtual void loadResetPreset() = 0;
        virtual void setCurrentPresetAsDefault() = 0;
        virtual juce::String getPresetPath() = 0;
        virtual void setPresetPath (juce::String path) = 0;
        virtual juce::String getPresetName() = 0;
        virtual juce::File getRootPresetDirectory() = 0;
        virtual juce::File getFactoryPresetDirectory() = 0;
        virtual juce::File getUserPresetDirectory() = 0;
    };

    // How a warning reaches the user: by default a message box of the platform's dialogs
    // service. Replaceable.
    using WarningPresenter = std::function<void (const juce::String& title, const juce::String& message)>;

    inline const juce::String kPresetSaveFailedMessage {
        "Unable to save preset to the chosen location. This may be a permissions problem. "
        "Please check permissions on the chosen location."
    };
    inline const juce::String kResetPresetName { "Factory Reset" };

    // The root element of a preset of this product (root tag the company, attribute
    // "product" the product), or null for a missing file, a folder, text that does not
    // parse, or a preset of another company or product.
    std::unique_ptr<juce::XmlElement> readPresetOfProduct (const juce::File& file, const ProductInfo& productInfo);

    // Preset files: "<presets>/<company>/<full product>/{Factory,User}/<name>.<short code>",
    // XML whose root tag is the company and whose "product" attribute is the product.
    // It hands loaded elements to its listeners and lets them fill saved ones; it never
    // looks inside a preset itself.
    //
    // A host thread restoring state sets the current preset while the editor reads it on
    // the message thread, so the current preset is guarded by a small lock and handed
    // out as copies. The audio thread never calls in here.
    class PresetManager : public IPresetManager
    {
    public:
        PresetManager (const ProductInfo& productInfo, IPreferenceManager& preferences);
        ~PresetManager() override;

        void stepToNextPreset (StepDirection direction) override;
        void loadPreset (juce::File file) override;
        void savePreset (juce::File file) override;
        void loadDefaultPreset() override;
        void loadResetPreset() override;
        void setCurrentPresetAsDefault() override;
        juce::String getPresetPath() override;
        void setPresetPath (juce::String path) override;
        juce::String getPresetName() override;
        juce::File getRootPresetDirectory() override;
        juce::File getFactoryPresetDirectory() override;
        juce::File getUserPresetDirectory() override;

        // Reads a preset of this product and hands it to the listeners, without making
        // it the current preset. False (and no listener call) for a missing file, a
        // folder, text that does not parse, or a preset of another company or product.
        bool applyPresetFile (const juce::File& file);

        // Listeners are held at most once, not owned, and called most recent first.
        void addListener (PresetManagerListener* listener);
        void removeListener (PresetManagerListener* listener);

        void setWarningPresenter (WarningPresenter presenter) { warningPresenter = std::move (presenter); }

    private:
        template <typename Call>
        void callListeners (Call&& call);

        juce::File getCurrentPreset() const;
        void setCurrentPreset (const juce::File& file);

        const ProductInfo& productInfo;
        IPreferenceManager& preferences;
        juce::Array<PresetManagerListener*> listeners;
        mutable std::mutex currentPresetLock;
        juce::File currentPreset;
        WarningPresenter warningPresenter;

        JUCE_DECLARE_NON_COPYABLE (PresetManager)
    };
}
