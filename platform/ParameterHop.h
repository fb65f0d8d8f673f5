#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

// Carries values from any thread to the message thread without posting messages.
// JUCE's parameter attachments post an asynchronous update from whichever thread changes
// a parameter: with an editor open, host automation on the audio thread then takes the
// message queue's lock, writes to its pipe and allocates. Here a change made on the
// message thread is delivered at once; one made on any other thread only raises a flag
// (an atomic), and a message-thread timer delivers. Several changes between two ticks
// arrive as one call. The timer stops while nothing arrives; the first flag raised then
// also posts a semaphore (no lock, no allocation), which wakes a thread that restarts it.
//
// What is delivered is read where the value lives (the parameter) at the moment of
// delivery, never a value handed over with the change: two threads may change a parameter
// at once, and the one whose change arrives last need not be the one that wrote last, nor
// is a value read for a first update still current when it arrives. Read at delivery, the
// newest value always wins, and a change after the read raises the flag again.
namespace brivane::platform
{
    // The timer's period while values arrive: well inside one frame of a 30 Hz editor
    // refresh. While none arrives it slows down by this much at each tick, to at most
    // idleHopIntervalMs, and then stops (unless a TimerRest needs its ticks); the first
    // value back restores it.
    constexpr int hopIntervalMs = 30;
    constexpr int idleHopIntervalMs = 120;

    // One value's changes and their delivery. `deliver` reads the value where it lives and
    // hands it on. Construct and destroy on the message thread. The hops of a plug-in share
    // one timer, which runs while any hop exists (starting a JUCE timer from another thread
    // would lock and allocate there): an editor's controls cost one tick per period
    // together, not one each.
    class ValueHop
    {
    public:
        explicit ValueHop (std::function<void()> deliver);
        ~ValueHop();

        // The value changed. Any thread, never blocks or allocates. On the message thread
        // `deliver` runs before this returns (and a change still waiting from another
        // thread is delivered with it); elsewhere it runs at the next tick.
        void push() noexcept;

        // Message thread: delivers a waiting change now. Tests use it to drive the tick.
        void deliverPending();

        bool hasPending() const noexcept { return pending.load (std::memory_order_acquire); }

        // The shared timer's period now; 0 while it sleeps or no hop exists.
        static int tickIntervalMs();

        // What the shared timer has done since it was made: how often it was set to full rate
        // from a slower one or from sleep, and how many ticks it ran at its slowest. A record
        // of moments that a read of its period afterwards cannot give (on a busy machine the
        // next ticks may already have run).
        struct ClockRecord
        {
            int fullRateStarts = 0;
            int slowestTicks = 0;
        };
        static ClockRecord clockRecord();

    private:
        friend class TimerRest;
        class Clock;
        juce::SharedResourcePointer<Clock> clock;

        // JUCE's own check for the message thread takes a mutex: the hop remembers the
        // thread it was made on, which is the message thread.
        const juce::Thread::ThreadID messageThread;
        std::function<void()> deliver;
        std::atomic<bool> pending { false };

        JUCE_DECLARE_NON_COPYABLE (ValueHop)
    };

    // Stops a message-thread timer while it finds nothing to do, and starts it again at its
    // own period once it does. The owner's tick calls rest() when it did nothing; the timer
    // then stops and the hops' shared clock (30 to 120 ms) runs `look` at each of its ticks,
    // which does the tick's work if there is any and says whether there was. When it was,
    // or a value changes on the message thread, the timer runs again at its period.
    // Construct and destroy on the message thread; destroy it before the timer.
    class TimerRest
    {
    public:
        TimerRest (juce::Timer& timer, std::function<bool()> look);
        ~TimerRest();

        // The tick found nothing: the timer stops and the clock looks instead.
        void rest();

        // A tick whose work is the look: rests when the look found nothing.
        void tick() { if (! look()) rest(); }

        // The timer runs again at the period it had; nothing when it is not resting.
        void wake();

        bool isResting() const noexcept { return resting; }

        // The clock's tick: runs `look` and wakes the timer when it found work.
        void lookWhileResting();

    private:
        juce::SharedResourcePointer<ValueHop::Clock> clock;
        juce::Timer& timer;
        std::function<bool()> look;
        int period = 0;
        bool resting = false;

        JUCE_DECLARE_NON_COPYABLE (TimerRest)
    };

    // Gives a slider what JUCE's slider attachment gives it of its parameter: the value
    // texts both ways, the default as the double-click value, and a range that runs through
    // the parameter's own conversions and snapping between the ends the slider asks for.
    // The parameter must outlive the slider's use of these.
    void fitSliderToParameter (juce::Slider& slider, juce::RangedAudioParameter& parameter);

    // Listens to one parameter and hands its normalised value, as it is when delivered, to
    // `onChange` on the message thread, from construction until destruction. Gestures are
    // not forwarded. The parameter must outlive the hop. Construct and destroy on the
    // message thread.
    class ParameterHop : private juce::AudioProcessorParameter::Listener
    {
    public:
        ParameterHop (juce::AudioProcessorParameter& parameter, std::function<void (float normalised)> onChange);
        ~ParameterHop() override;

        // Calls `onChange` now with the parameter's current value (the update a binding
        // makes when it is made).
        void sendInitialUpdate();

        void deliverPending() { hop.deliverPending(); }
        bool hasPending() const noexcept { return hop.hasPending(); }

        juce::AudioProcessorParameter& getParameter() const noexcept { return parameter; }

    private:
        void parameterValueChanged (int, float) override { hop.push(); }
        void parameterGestureChanged (int, bool) override {}

        juce::AudioProcessorParameter& parameter;
        std::function<void (float normalised)> onChange;
        ValueHop hop;

        JUCE_DECLARE_NON_COPYABLE (ParameterHop)
    };
}
