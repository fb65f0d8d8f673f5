#pragma once

#include <platform/ParameterHop.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <memory>

namespace juce
{
    // Listens to several parameters of the parameter state and hands their values to
    // setValue on the message thread. A change made on the message thread is handed on at
    // once; one made on any other thread (host automation on the audio thread) only raises
    // the platform hop's flag, and at the hop's next tick every parameter is handed on, in
    // attachment order. What is handed on is the parameter's value when it is handed on (see
    // ParameterHop.h): the newest value wins whichever thread gave it. Nothing is posted,
    // locked or allocated on the changing thread. Build and destroy on the message thread; a
    // derived class starts listening last thing in its constructor (a change on the audio
    // thread must not meet a half-built object) and stops first thing in its destructor.
    class MultiValueAttachedControlBase : public AudioProcessorValueTreeState::Listener
    {
    public:
        MultiValueAttachedControlBase (AudioProcessorValueTreeState& state, const StringArray& parameterIDs);
        ~MultiValueAttachedControlBase() override;

        // Any thread. The value given is not used: the parameter's own is read on the
        // message thread.
        void parameterChanged (const String& parameterID, float newValue) override;

        // Message thread: setValue for every id with its parameter's current value.
        virtual void handleAsyncUpdate();

        virtual void setValue (const String& parameterID, float newValue) = 0;

        // Delivers what waits from another thread now (tests drive the tick with it).
        void deliverPending() { hop.deliverPending(); }

    protected:
        // Listens, and hands on every parameter's current value.
        void startListening();
        // Once this returns no parameter reaches the object any more.
        void stopListening();

        // The plain value of the parameter of that id, as it is now.
        float currentValue (const String& parameterID) const;

        AudioProcessorValueTreeState& state;
        const StringArray paramIDs;

    private:
        const Thread::ThreadID messageThread;
        brivane::platform::ValueHop hop;
        bool listening = false;

        JUCE_DECLARE_NON_COPYABLE (MultiValueAttachedControlBase)
    };

    // Binds the two thumbs of a two-value slider to two parameters: the minimum thumb to
    // one, the maximum thumb to the other, both expected to be frequencies on a logarithmic
    // scale. The slider gets the range from the lower parameter's start to the upper one's
    // end mapped logarithmically, snapping to 0.1. A thumb moved by the attachment itself
    // (and the other thumb it nudges) is not sent back to the parameters. A drag opens one
    // change gesture on each parameter; a change outside a drag (a typed value) is one
    // whole gesture on the parameter it changes; nothing is written while the right mouse
    // button is down.
    //
    // When the state lacks either id nothing is bound and the slider keeps its range (a
    // default 0 .. 1 range would put ln 0 into the mapping). The owner destroys the
    // attachment before the slider.
    class TwoValueSliderAttachment
    {
    public:
        class Pimpl;

        TwoValueSliderAttachment (AudioProcessorValueTreeState& state, const String& minParamID,
                                  const String& maxParamID, Slider& slider);
        ~TwoValueSliderAttachment();

        // Delivers what waits from another thread now (tests drive the tick with it).
        void deliverPending();

    private:
        std::unique_ptr<Pimpl> pimpl;

        JUCE_DECLARE_NON_COPYABLE (TwoValueSliderAttachment)
    };

    class TwoValueSliderAttachment::Pimpl : public MultiValueAttachedControlBase,
                                            private Slider::Listener
    {
    public:
        Pimpl (AudioProcessorValueTreeState& state, const String& minParamID, const String& maxParamID, Slider& slider);
        ~Pimpl() override;

        void setValue (const String& parameterID, float newValue) override;

        // The logarithmic mapping of `range` (start above 0): value(x) = exp (a + (b - a) x)
        // with a = ln start and b = ln end, its inverse limited to 0 .. 1, and snapping to
        // multiples of the interval above the start (halves away from zero), limited to the
        // range. The constants are single precision.
        template <typename ValueType>
        static NormalisableRange<double> getFrequencyRange (const NormalisableRange<ValueType>& range)
        {
            const auto start = (float) range.start, end = (float) range.end;
            const auto a = std::log (start), width = std::log (end) - a, inverse = 1.0f / width;
            const auto interval = (float) range.interval;
            const auto inverseInterval = interval > 0.0f ? 1.0f / interval : 0.0f;

            return {
                (double) start, (double) end,
                [a, width] (double, double, double normalised) { return std::exp ((double) a + (double) width * normalised); },
                [a, inverse] (double, double, double value)
                {
                    return (double) jlimit (0.0f, 1.0f, inverse * (std::log ((float) value) - a));
                },
                [start, end, interval, inverseInterval] (double, double, double value)
                {
                    if (interval <= 0.0f)
                        return (double) jlimit (start, end, (float) value);
                    const auto steps = std::round (((float) value - start) * inverseInterval);
                    return (double) jlimit (start, end, steps * interval + start);
                }
            };
        }

    private:
        void sliderValueChanged (Slider*) override;
        void sliderDragStarted (Slider*) override;
        void sliderDragEnded (Slider*) override;
        void sendThumbsToParameters();
        void setNewDenormalisedValue (const String& parameterID, float value);

        const String minParamID, maxParamID;
        Slider& slider;
        bool ignoreCallbacks = false; // set while the attachment moves the thumbs itself
        bool dragging = false;
        bool dragIgnored = false;     // the drag is made with the right button
    };
}
