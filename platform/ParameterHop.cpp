#include "ParameterHop.h"
#include "WorkerWake.h"

namespace brivane::platform
{
// Ticks while any hop exists and delivers what waits in each; message thread only. Once
// nothing has arrived for a while and no timer rests on it, it stops ticking: the first value
// from another thread then wakes a thread of its own, which sleeps until then, and that
// thread brings the clock back on the message thread.
class ValueHop::Clock : private juce::Timer, private juce::AsyncUpdater
{
public:
    Clock() : waker (*this) {}

    ~Clock() override
    {
        waker.stop();
        cancelPendingUpdate();
        stopTimer();
    }

    void add (ValueHop& hop) { hops.add (&hop); run(); }
    void remove (ValueHop& hop) { hops.removeFirstMatchingValue (&hop); stopWhenUnused(); }
    void add (TimerRest& rest) { rests.addIfNotAlreadyThere (&rest); run(); }
    void remove (TimerRest& rest) { rests.removeFirstMatchingValue (&rest); stopWhenUnused(); }

    // A value changed on the message thread: what rests has work again, most likely.
    void wakeResting() { forEachRest (&TimerRest::wake); }

    // Any thread, never blocks or allocates: a hop's first value since its last delivery.
    // Pairs with `sleep`: either this sees the clock asleep, or the clock, going to sleep,
    // sees the value waiting.
    void valueWaiting() noexcept
    {
        if (asleep.load (std::memory_order_seq_cst))
            waker.post();
    }

    int interval() const { return getTimerInterval(); }
    ValueHop::ClockRecord recorded() const { return record; }

private:
    // Sleeps until a value waits while the clock sleeps, then has the message thread run
    // the clock again.
    class Waker : private juce::Thread
    {
    public:
        explicit Waker (Clock& c) : juce::Thread ("Parameter hop"), clock (c)
        {
            addListener (&wake);
            startThread();
        }

        void post() noexcept { wake.post(); }

        void stop()
        {
            stopThread (-1);
            removeListener (&wake);
        }

    private:
        void run() override
        {
            for (;;)
            {
                wake.wait();
                if (threadShouldExit())
                    return;
                clock.triggerAsyncUpdate();
            }
        }

        Clock& clock;
        WorkerWake wake;
    };

    void timerCallback() override
    {
        if (getTimerInterval() == idleHopIntervalMs)
            ++record.slowestTicks;
        const bool delivered = deliverWaiting();
        forEachRest (&TimerRest::lookWhileResting);

        if (! isTimerRunning())
            return;

        // Nothing watched changes: tick less often (as JUCE's parameter state does), and
        // after a tick at the slowest rate, not at all unless a timer rests on the clock.
        const int current = getTimerInterval();
        if (! delivered && current >= idleHopIntervalMs && rests.isEmpty())
            sleep();
        else if (const int next = delivered ? hopIntervalMs : juce::jmin (idleHopIntervalMs, current + hopIntervalMs); next != current)
            tickEvery (next);
    }

    void handleAsyncUpdate() override
    {
        if (asleep.exchange (false, std::memory_order_seq_cst) && ! hops.isEmpty())
            tickEvery (hopIntervalMs);
        deliverWaiting();
    }

    bool deliverWaiting()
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
        return delivered;
    }

    void sleep()
    {
        stopTimer();
        asleep.store (true, std::memory_order_seq_cst);
        for (auto* hop : hops)
        {
            if (hop->pending.load (std::memory_order_seq_cst))
            {
                run();
                deliverWaiting();
                return;
            }
        }
    }

    void run()
    {
        asleep.store (false, std::memory_order_seq_cst);
        if (! isTimerRunning())
            tickEvery (hopIntervalMs);
    }

    void tickEvery (int ms)
    {
        if (ms == hopIntervalMs && getTimerInterval() != hopIntervalMs)
            ++record.fullRateStarts;
        startTimer (ms);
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
        {
            stopTimer();
            asleep.store (false, std::memory_order_seq_cst);
        }
    }

    juce::Array<ValueHop*> hops;
    juce::Array<TimerRest*> rests;
    std::atomic<bool> asleep { false };
    ValueHop::ClockRecord record;
    Waker waker; // last: its thread calls back into the clock
};

int ValueHop::tickIntervalMs()
{
    return juce::SharedResourcePointer<Clock>()->interval();
}

ValueHop::ClockRecord ValueHop::clockRecord()
{
    return juce::SharedResourcePointer<Clock>()->recorded();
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

    if (! pending.exchange (true, std::memory_order_seq_cst))
        clock->valueWaiting();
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
