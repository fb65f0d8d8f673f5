#pragma once

#include "QVTComponentBase.h"
#include "QVTSlider.h"

#include <memory>

namespace juce
{
    // A tempo entry box: a whole number of beats per minute from 1 to 960 (120 at first),
    // shown over an optional picture, dragged or typed (a double-click opens the typed-value
    // editor over the number) through an invisible slider lying on the number. Every change
    // goes to the listener, which owners set directly, with the tooltip.
    class QVTTempoBoxComponent : public QVTComponentBase,
                                 public SettableTooltipClient
    {
    public:
        class TempoListener
        {
        public:
            virtual ~TempoListener() = default;
            virtual void tempoChanged (float bpm) = 0;
        };

        QVTTempoBoxComponent();
        ~QVTTempoBoxComponent() override;

        // A double-click on the box itself (the picture lets clicks through) opens the editor too.
        void mouseDoubleClick (const MouseEvent&) override;
        void resized() override;

        //==============================================================================
        std::unique_ptr<LookAndFeel> lookAndFeel; // the slider's and its editor's; goes after the slider
        InvisibleSlider tempoSlider;
        Label tempoLabel;
        ImageComponent image;                     // the box's picture; none unless an owner gives one
        TempoListener* tempoListener = nullptr;   // not owned

    private:
        void tempoUpdated();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTTempoBoxComponent)
    };
}
