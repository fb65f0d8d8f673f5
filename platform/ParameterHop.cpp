#include "ParameterHop.h"

namespace brivane::platform
{
// Ticks while any hop exists and delivers what waits in each; message thread only.
class ValueHop::Clock : private juce::Timer
{
public:
    ~Clock() override { stopTimer(); }

    void add (ValueHop& hop) { hops.add (&hop); run(); }
    void remove (ValueHop& hop) { hops.removeFirstMatchingValue (&hop); stopWhenUnused(); }
    void add (TimerRest& rest) { rests.addIfNotAlreadyThere (&rest); run(); }
    void remove (TimerRest& rest) { rests.removeFirstMatchingValue (&rest); stopWhenUnused(); }

    // A value changed on the message thread: what rests has work again, most likely.
    void wakeResting() { forEachRest (&TimerRest::wake); }

    int interval() const { return getTimerInterval(); }

private:
    void timerCallback() override
    {
        // A delivery may add or remove hops (a control built or taken down): each index is
        // looked up again, so a removed hop is never reached.
        bool delivered = false;
        for (int i = hops.size(); --i >= 0;)
        {
            if (i < hops.size() && hops.getUnchecked (i)->hasPending())
            {
                delivered = true;
                hops.getUnchecked (i)->deliverPending();
            }
        }

        forEachRest (&TimerRest::lookWhileResting);

        // Nothing watched changes: tick less often (as JUCE's parameter state does).
        const int next = delivered ? hopIntervalMs : juce::jmin (idleHopIntervalMs, getTimerInterval() + hopIntervalMs);
        if (isTimerRunning() && next != getTimerInterval())
            startTimer (next);
    }

    void run()
    {
        if (! isTimerRunning())
            startTimer (hopIntervalMs);
    }

    // A rest that wakes leaves the list: each index is looked up again.
    void forEachRest (void (TimerRest::*call)())
    {
        for (int i = rests.size(); --i >= 0;)
            if (i < rests.size())
                (rests.getUnchecked (i)->*call)();
    }

    void stopWhenUnused()
    {
        if (hops.isEmpty() && rests.isEmpty())
            stopTimer();
    }

    juce::Array<ValueHop*> hops;
    juce::Array<TimerRest*> rests;
};

int ValueHop::tickIntervalMs()
{
    return juce::SharedResourcePointer<Clock>()->interval();
}

ValueHop::ValueHop (std::function<void()> deliverFunction)
    : messageThread (juce::Thread::getCurrentThreadId()), deliver (std::move (deliverFunction))
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());
    clock->add (*this);
}

ValueHop::~ValueHop()
{
    clock->remove (*this);
}

void ValueHop::push() noexcept
{
    if (juce::Thread::getCurrentThreadId() == messageThread)
    {
        // Takes a waiting change along: the read below sees its value, or one newer.
        pending.exchange (false, std::memory_order_acq_rel);
        if (deliver)
            deliver();
        clock->wakeResting();
        return;
    }

    pending.store (true, std::memory_order_release);
}

void ValueHop::deliverPending()
{
    // A change after the flag is cleared raises it again and comes next tick.
    if (pending.exchange (false, std::memory_order_acquire) && deliver)
        deliver();
}

TimerRest::TimerRest (juce::Timer& t, std::function<bool()> lookFunction)
    : timer (t), look (std::move (lookFunction))
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());
}

TimerRest::~TimerRest()
{
    clock->remove (*this);
}

void TimerRest::rest()
{
    if (resting || ! timer.isTimerRunning())
        return;
    period = timer.getTimerInterval();
    timer.stopTimer();
    resting = true;
    clock->add (*this);
}

void TimerRest::wake()
{
    if (! resting)
        return;
    resting = false;
    clock->remove (*this);
    timer.startTimer (period);
}

void TimerRest::lookWhileResting()
{
    if (resting && look && look())
        wake();
}

ParameterHop::ParameterHop (juce::AudioProcessorParameter& p, std::function<void (float)> onChangeFunction)
    : parameter (p),
      onChange (std::move (onChangeFunction)),
      hop ([this] {
          if (onChange)
              onChange (parameter.getValue());
      })
{
    parameter.addListener (this);
}

ParameterHop::~ParameterHop()
{
    // Removing takes the parameter's listener lock, which a change in flight on another
    // thread holds: once this returns no callback can reach the hop.
    parameter.removeListener (this);
}

void ParameterHop::sendInitialUpdate()
{
    hop.push();
}

void fitSliderToParameter (juce::Slider& slider, juce::RangedAudioParameter& parameter)
{
    auto* p = &parameter;
    slider.valueFromTextFunction = [p] (const juce::String& text) { return (double) p->convertFrom0to1 (p->getValueForText (text)); };
    slider.textFromValueFunction = [p] (double value) { return p->getText (p->convertTo0to1 ((float) value), 0); };
    slider.setDoubleClickReturnValue (true, parameter.convertFrom0to1 (parameter.getDefaultValue()));

    // Each function keeps its own copy of the range.
    const auto range = parameter.getNormalisableRange();
    juce::NormalisableRange<double> sliderRange {
        (double) range.start, (double) range.end,
        [r = range] (double start, double end, double normalised) mutable {
            r.start = (float) start;
            r.end = (float) end;
            return (double) r.convertFrom0to1 ((float) normalised);
        },
        [r = range] (double start, double end, double value) mutable {
            r.start = (float) start;
            r.end = (float) end;
            return (double) r.convertTo0to1 ((float) value);
        },
        [r = range] (double start, double end, double value) mutable {
            r.start = (float) start;
            r.end = (float) end;
            return (double) r.snapToLegalValue ((float) value);
        }
    };
    sliderRange.interval = range.interval;
    sliderRange.skew = range.skew;
    sliderRange.symmetricSkew = range.symmetricSkew;
    slider.setNormalisableRange (sliderRange);
}
}
