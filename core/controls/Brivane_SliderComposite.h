#pragma once

#include "Brivane_Label.h"
#include "Brivane_NumberBox.h"
#include "Brivane_Slider.h"

#include <core/CoreRevision.h>

namespace brivane
{
    // The knob unit: a filmstrip knob with a caption row below or above it. The row holds
    // the caption label and, in the same place, the value's number box; the number box
    // shows while the pointer is over the unit. Knob and number box share one parameter.
    //
    // The revision decides the filmstrip (101 frames, or 91 with a horizontal margin in
    // the reverb revision) and whether binding names the caption (vintage only).
    class Brivane_SliderComposite : public juce::Component,
                                    public juce::SettableTooltipClient,
                                    public juce::Slider::Listener,
                                    public juce::Timer,
                                    public Brivane_NumberBox::Listener
    {
    public:
        enum ColourIds
        {
            textColourId = 0x2000001 // the caption's and the number box's text
        };

        explicit Brivane_SliderComposite (juce::AudioProcessorValueTreeState& tree,
                                          CoreRevision revision = CoreRevision::vintage);
        ~Brivane_SliderComposite() override;

        void setParameterId (juce::String id);

        // Sizes the unit to one frame plus the caption row. The reverb revision reads the
        // first int as a horizontal margin m: the unit is frame width + 2m wide and the knob
        // sits at x = m. The other arguments have no effect.
        void setImage (juce::Image& filmstrip, int margin = 0, bool = false, int = 0);

        void setLabelText (juce::String text);
        void setLabelHeight (int height);
        void setLabelPosition (int position); // 0 below the knob, 1 above
        void setLabelOffset (int offset);     // shifts the row when it lies below the knob
        void setFont (juce::Font font);

        // For knobs that write only when released: the knob reports at mouse-up, the number
        // box commits at mouse-up, and during a drag of either both show the dragged value.
        void setLinkedDisplay (bool shouldLink);

        // Gives the tooltip to the parts; the unit keeps none of its own.
        void setTooltip (const juce::String& newTooltip) override;

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void resized() override;
        void colourChanged() override;

        void sliderValueChanged (juce::Slider*) override {}
        void sliderDragStarted (juce::Slider*) override;
        void sliderDragEnded (juce::Slider*) override;
        void numberBoxChanged (Brivane_NumberBox* box, float value) override;
        void timerCallback() override;

        juce::AudioProcessorValueTreeState& treeState;
        Brivane_Slider slider;
        Brivane_Label label;
        bool labelTextSet = false;
        Brivane_NumberBox numberBox;
        bool linkedDisplay = false;
        int labelHeight = 30;
        int labelOffset = 0;
        int labelPosition = 0;
        const CoreRevision revision;
    };
}
