#pragma once

#include "AudioVisualiserComponent.h"
#include "RevaloLookAndFeel.h"

#include <core/controls/ParameterBinding.h>
#include <framework/qvt/controls/GlowButton.h>
#include <framework/qvt/controls/QVTComponentBase.h>
#include <framework/qvt/controls/QVTImageButton.h>
#include <framework/qvt/controls/QVTLabel.h>
#include <framework/qvt/controls/QVTSlider.h>
#include <framework/qvt/controls/QVTSliderAttachment.h>
#include <framework/qvt/controls/TwoValueSliderAttachment.h>
#include <framework/qvt/controls/TwoValueSliderLookAndFeel.h>
#include <framework/qvt/editor/QVTControlSetup.h>
#include <framework/qvt/editor/QVTPluginSettings.h>
#include <platform/ParameterHop.h>
#include <products/revalo/VisualizerComponentBase.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// The product's main view, 870 x 615 in design coordinates, placed by the editor in the
// framework's view container: four knobs, the band slider with its solo switch, the power
// button, nine interval and three mode buttons, their captions, the waveform display, the
// toolbar (logos, size and manual buttons) and the help line, drawn from the product's
// generated images in its mono face. Members are built in this order and children added
// in drawing order.
//
// Bindings: the knobs and the band slider through the framework's attachments; the power
// and band-solo switches, and the interval and mode groups, over the platform's parameter
// hop, so host automation on the audio thread posts nothing. The groups follow their
// parameters while the view is open and only the button that ends up on writes.
//
// Help line: resting on a control for 1000 ms shows its description at the bottom.
class RevaloComponent : public juce::QVTComponentBase,
                        public VisualizerComponentBase,
                        public juce::Timer
{
public:
    RevaloComponent (juce::AudioProcessorValueTreeState& parameterState, QVTControlSetup& controlSetup,
                     QVTPluginSettings& pluginSettings);
    ~RevaloComponent() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics&) override {}
    void resized() override;

    // Audio thread: the block as it entered the effect, to the waveform.
    void pushAudioBuffer (const juce::AudioBuffer<float>& block, int samplesPerLevel) override;

    // The help line's delay ran out: shows the pending help text.
    void timerCallback() override;

    // Where each child goes at scale 1, in the order resized places them; the size selector
    // only when set. Knob sizes come from their look's frame, image sizes from the images.
    struct Placement
    {
        juce::Component* child;
        juce::Rectangle<float> design;
        bool roundEach; // each value rounded on its own, halves to even; else the enclosing rectangle
    };
    std::vector<Placement> placements();

    //==============================================================================
    std::function<void (juce::QVTImageButton*)> onHelpClicked;
    std::function<void()> onSizeClicked;
    const juce::String knobStripName { "KNOB_STRIP_RES" };
    juce::AudioProcessorValueTreeState& parameterState;
    QVTControlSetup& controlSetup;
    QVTPluginSettings& pluginSettings; // kept for the view's owner; the view does not read it
    float overlayOpacity = 1.0f;       // advanced and applied by the editor, never read here
    juce::ImageComponent overlayImage;
    juce::Font viewFont;
    juce::Component* sizeSelector = nullptr; // the editor's GUI-size combo box, placed here when set
    juce::ImageComponent backgroundImage;
    juce::ImageComponent productLogo;
    juce::QVTLabel hintLabel;
    juce::QVTImageButton makerLogoButton, sizeButton, manualButton;
    std::unique_ptr<RevaloLookAndFeel> knobLookAndFeel;
    std::unique_ptr<TwoValueSliderLookAndFeel> bandSliderLookAndFeel;
    std::array<juce::QVTImageButtonWithText, 9> loopButtons;
    std::array<juce::QVTImageButtonWithText, 3> modeButtons;
    juce::DrawableButton bandSoloButton { "Band Solo", juce::DrawableButton::ImageRaw };
    std::array<juce::DrawableImage, 6> bandSoloImages;
    GlowButton powerButton;
    juce::QVTSlider fadeInKnob, fadeOutKnob, smoothKnob, mixKnob;
    juce::QVTSlider bandSlider;
    juce::QVTLabel fadeInCaption, fadeInMinLabel, fadeInMaxLabel, fadeOutCaption, fadeOutMinLabel, fadeOutMaxLabel,
        smoothCaption, mixCaption, bandCaption, lowCutLabel, highCutLabel, loopCaption, modeCaption;
    std::unique_ptr<juce::QVTSlider::SliderAttachment> fadeInAttachment, fadeOutAttachment, smoothAttachment, mixAttachment;
    std::unique_ptr<juce::TwoValueSliderAttachment> bandAttachment;
    std::unique_ptr<brivane::ButtonBinding> powerAttachment, bandSoloAttachment;
    std::unique_ptr<brivane::platform::ParameterHop> loopSelection, modeSelection;
    brivane::AudioVisualiserComponent visualiser;
    juce::String pendingHint;

    // The maker's page, opened by the maker logo.
    static constexpr const char* makerAddress = "https://brivane.example";
    static constexpr int hintDelayMs = 1000;

    // Blocks handed to this view, and blocks handed to any view whose destructor had
    // begun (which must stay 0: the editor withdraws the view from the processor first).
    std::atomic<int> pushes { 0 };
    static inline std::atomic<int> pushesDuringDestruction { 0 };

private:
    void initComponents();
    void initLoopComponents();
    void initModeComponents();
    void initializeToolbar();
    void setupKnob (juce::QVTSlider&, const juce::String& suffix, const juce::String& help);
    void setupBandSlider();
    void setupCaption (juce::QVTLabel&, const juce::String& text, float height);
    void setupChoiceButton (juce::QVTImageButtonWithText&, int index, const juce::String& caption, bool loop);
    void setupToolbarButton (juce::QVTImageButton&, const std::array<const char*, 3>& images);
    void listenForHelp (juce::Component&, const juce::String& help);
    // The group's buttons follow the parameter: the one of its index on, none for a value
    // matching no index; nothing is notified.
    static void select (juce::QVTImageButtonWithText* buttons, int numButtons, float plainValue);
    // The captions a control hides while the mouse is over it.
    std::vector<juce::Component*> hiddenWhileOver (const juce::Component&);

    std::atomic<bool> destroying { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RevaloComponent)
};
