#include "IIRFilter.h"

#include <core/dsp/Silence.h>

#include <algorithm>
#include <cmath>

namespace brivane
{
namespace
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    bool allFinite (const Coefficients& c) noexcept
    {
        for (auto v : c.coefficients)
            if (! std::isfinite (v))
                return false;
        return true;
    }

    // Every section runs at order 2, so a filter's state never has to be resized
    // when a design with another mix of section orders arrives on the audio thread.
    Coefficients::Ptr asSecondOrder (Coefficients* section)
    {
        const float* c = section->getRawCoefficients();

        switch (section->getFilterOrder())
        {
            case 2:  return section;
            case 1:  return new Coefficients (c[0], c[1], 0.0f, 1.0f, c[2], 0.0f);
            default: return nullptr;
        }
    }

    bool sameSetting (float a, float b) noexcept { return a == b; } // NaN never matches
}

IIRFilter::IIRFilter() : juce::Thread ("IIRFilter")
{
    addListener (&wake);

    // Every section starts as a pass-through.
    const Coefficients::Ptr passThrough = new Coefficients (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    for (int j = 0; j < sectionCapacity; ++j)
    {
        bankA[(size_t) j] = passThrough;
        bankB[(size_t) j] = passThrough;
        coefficientLanes[(size_t) j] = { splat (1.0f), splat (0.0f), splat (0.0f), splat (0.0f), splat (0.0f) };
    }
}

IIRFilter::~IIRFilter()
{
    stopThread (-1);
    removeListener (&wake);
}

void IIRFilter::prepare (RenderSpec& spec)
{
    // Waits out a design in progress: a thread killed by force may die holding a lock.
    stopThread (-1);

    sampleRate = spec.sampleRate;
    preparedChannels = std::max (0, spec.numChannels);
    laneBuffer.assign ((size_t) std::max (0, spec.maximumBlockSize), Lanes {});
    crossfade.prepare (sampleRate);
    zeroAllSections();
    bankFrequency = {};

    // Noted as designed here, so the worker does not design the same settings again as it
    // starts: that copy went into the other bank from rest a few blocks in, and its
    // start-up leaked what the filter stops, at a block the scheduler chose.
    applySettings();
    calculateImpulseResponse();
    startThread();
}

void IIRFilter::reset() noexcept
{
    zeroAllSections();
}

void IIRFilter::zeroAllSections() noexcept
{
    state1.fill (Lanes {});
    state2.fill (Lanes {});
}

bool IIRFilter::settingsApplied() const noexcept
{
    return appliedType.load() == type.load()
        && sameSetting (appliedFrequency.load(), frequency.load())
        && sameSetting (appliedWidth.load(), transitionWidth.load())
        && sameSetting (appliedPassband.load(), passbandAmplitude.load())
        && sameSetting (appliedStopband.load(), stopbandAmplitude.load());
}

void IIRFilter::applySettings() noexcept
{
    appliedType.exchange (type.load());
    appliedFrequency.exchange (frequency.load());
    appliedWidth.exchange (transitionWidth.load());
    appliedPassband.exchange (passbandAmplitude.load());
    appliedStopband.exchange (stopbandAmplitude.load());
}

void IIRFilter::calculateImpulseResponse()
{
    design();
    designCount.fetch_add (1, std::memory_order_release);
}

void IIRFilter::design()
{
    // What the last hand-over replaced is freed here, never on the audio thread.
    for (auto& retired : retiredSections)
        retired = nullptr;

    const double rate = sampleRate;
    const float width = transitionWidth.load();
    const float passband = juce::jlimit (-19.0f, -0.1f, passbandAmplitude.load());
    const float stopband = juce::jlimit (-200.0f, -21.0f, stopbandAmplitude.load());

    // The transition band is centred on the frequency; its upper edge must stay below
    // half the rate (a third of it with a width of 1), or the design is meaningless.
    const double highestNormalised = 0.99 * 0.5 / (1.0 + 0.5 * (double) width);
    const auto freq = (float) std::min ((double) frequency.load(), highestNormalised * rate);
    const auto transition = (float) ((double) freq / rate * (double) width);

    const bool usable = rate > 0.0 && std::isfinite (freq) && freq > 0.0f
                     && std::isfinite (transition) && transition > 0.0f && width < 2.0f;
    if (! usable)
        return;

    using Design = juce::dsp::FilterDesign<float>;
    juce::ReferenceCountedArray<Coefficients> designed;

    switch (type.load())
    {
        case elliptic:   designed = Design::designIIRLowpassHighOrderEllipticMethod (freq, rate, transition, passband, stopband); break;
        case chebyshev1: designed = Design::designIIRLowpassHighOrderChebyshev1Method (freq, rate, transition, passband, stopband); break;
        case chebyshev2: designed = Design::designIIRLowpassHighOrderChebyshev2Method (freq, rate, transition, passband, stopband); break;
        default:         return;
    }

    // An empty, oversized or non-finite design keeps the banks as they are.
    if (designed.isEmpty() || designed.size() > sectionCapacity)
        return;

    juce::ReferenceCountedArray<Coefficients> sections;
    for (auto* section : designed)
    {
        auto converted = asSecondOrder (section);
        if (converted == nullptr || ! allFinite (*converted))
            return;
        sections.add (converted);
    }

    designedSections = std::move (sections);
    designedFrequency = freq;
    ready.store (true, std::memory_order_release);
}

void IIRFilter::run()
{
    // Looks once as it starts, then sleeps until a setting changes (or it is asked to exit).
    while (! threadShouldExit())
    {
        // The flag is taken only when there is something to design, so an idle worker
        // never makes the audio thread put off a hand-over.
        if (! settingsApplied())
        {
            bool expected = false;
            if (! busy.compare_exchange_strong (expected, true, std::memory_order_acquire))
            {
                wait (waitTimeMs); // the audio thread is handing a design over
                continue;
            }
            bool designed = false;
            if (! settingsApplied())
            {
                applySettings();
                design();
                designed = true;
            }
            busy.store (false, std::memory_order_release);
            // Counted once the flag is let go: whoever sees the count finds the design free
            // for the next block to take.
            if (designed)
                designCount.fetch_add (1, std::memory_order_release);

            // Settings that move on meanwhile (automation) are designed a wait later, as
            // before: at most one design per wait, whatever the block rate.
            wait (waitTimeMs);
            continue;
        }

        wake.wait();
    }
}

// Per lane, as the framework's section: out = in b0 + s1; s1 = in b1 - out a1 + s2;
// s2 = in b2 - out a2. All sections of a sample in turn, so that the sections'
// recurrences overlap; the states stay in registers for the whole block. Sections
// from `common` on run in one bank only (the banks hold designs of different sizes):
// there the other bank's lanes, and their state, are left as they are.
template <int sections>
void IIRFilter::runSections (int numSamples, int common) noexcept
{
    std::array<Lanes, sections> s1, s2;
    for (int j = 0; j < sections; ++j)
    {
        s1[(size_t) j] = state1[(size_t) j];
        s2[(size_t) j] = state2[(size_t) j];
    }
    const std::int32_t a = sectionsInUseA > common ? -1 : 0, b = sectionsInUseB > common ? -1 : 0;
    const LaneMask oneBank { a, a, b, b };
    const auto& c = coefficientLanes;
    for (int i = 0; i < numSamples; ++i)
    {
        Lanes x = laneBuffer[(size_t) i];
        for (int j = 0; j < sections; ++j)
        {
            const Lanes y = (x * c[(size_t) j].b0) + s1[(size_t) j];
            const Lanes n1 = (x * c[(size_t) j].b1) - (y * c[(size_t) j].a1) + s2[(size_t) j];
            const Lanes n2 = (x * c[(size_t) j].b2) - (y * c[(size_t) j].a2);
            if (j < common)
            {
                s1[(size_t) j] = n1;
                s2[(size_t) j] = n2;
                x = y;
            }
            else
            {
                s1[(size_t) j] = select (oneBank, n1, s1[(size_t) j]);
                s2[(size_t) j] = select (oneBank, n2, s2[(size_t) j]);
                x = select (oneBank, y, x);
            }
        }
        laneBuffer[(size_t) i] = x;
    }
    for (int j = 0; j < sections; ++j)
    {
        const LaneMask ran = j < common ? LaneMask { -1, -1, -1, -1 } : oneBank;
        state1[(size_t) j] = select (ran, snapToZero (s1[(size_t) j]), s1[(size_t) j]);
        state2[(size_t) j] = select (ran, snapToZero (s2[(size_t) j]), s2[(size_t) j]);
    }
}

// The sections each bank runs hold zeros (a bank's lanes past its own sections are
// never read).
bool IIRFilter::banksAtRest() const noexcept
{
    for (int j = 0; j < std::max (sectionsInUseA, sectionsInUseB); ++j)
    {
        const Lanes s1 = state1[(size_t) j], s2 = state2[(size_t) j];
        const auto zero = [&] (int lane) { return s1[lane] == 0.0f && s2[lane] == 0.0f; };
        if ((j < sectionsInUseA && ! (zero (0) && zero (1))) || (j < sectionsInUseB && ! (zero (2) && zero (3))))
            return false;
    }
    return true;
}

void IIRFilter::render (juce::AudioBuffer<float>& buffer, RenderInfo& info) noexcept
{
    const int n = std::min (info.numSamples, (int) laneBuffer.size());
    const int numChannels = std::min ({ buffer.getNumChannels(), preparedChannels, 2 });

    // Both banks at rest given silence give silence and stay at rest; a crossfade at rest
    // weighs zeros. Designs are still handed over.
    if (n > 0 && crossfade.stepsLeft == 0 && banksAtRest()
        && isSilent (buffer.getArrayOfReadPointers(), numChannels, n))
    {
        crossfade.next();
        handOver();
        return;
    }

    if (n > 0)
    {
        // Both banks filter the same input; a missing channel reads as silence.
        const float* left = numChannels > 0 ? buffer.getReadPointer (0) : nullptr;
        const float* right = numChannels > 1 ? buffer.getReadPointer (1) : nullptr;
        for (int i = 0; i < n; ++i)
        {
            const float l = left != nullptr ? left[i] : 0.0f;
            const float r = right != nullptr ? right[i] : 0.0f;
            laneBuffer[(size_t) i] = lanes (l, r, l, r);
        }

        const int common = std::min (sectionsInUseA, sectionsInUseB);
        switch (std::max (sectionsInUseA, sectionsInUseB))
        {
            case 0: break;
            case 1: runSections<1> (n, common); break;
            case 2: runSections<2> (n, common); break;
            case 3: runSections<3> (n, common); break;
            case 4: runSections<4> (n, common); break;
            case 5: runSections<5> (n, common); break;
            case 6: runSections<6> (n, common); break;
            case 7: runSections<7> (n, common); break;
            default: runSections<sectionCapacity> (n, common); break;
        }
    }

    float* out[2] = { numChannels > 0 ? buffer.getWritePointer (0) : nullptr,
                      numChannels > 1 ? buffer.getWritePointer (1) : nullptr };
    for (int i = 0; i < std::max (0, n); ++i)
    {
        // A x (1 - d) + B x d, each product rounded on its own.
        const float d = crossfade.next();
        const Lanes weighted = laneBuffer[(size_t) i] * lanes (1.0f - d, 1.0f - d, d, d);
        for (int c = 0; c < numChannels; ++c)
            out[c][i] = weighted[c] + weighted[c + 2];
    }

    handOver();
}

void IIRFilter::handOver() noexcept
{
    bool expected = false;
    if (! busy.compare_exchange_strong (expected, true, std::memory_order_acquire))
        return; // the worker is designing: pick the design up at a later block

    if (ready.load (std::memory_order_acquire) && crossfade.stepsLeft == 0)
    {
        const std::int32_t target = activeBank == 0 ? 1 : 0;
        auto& bank = target == 0 ? bankA : bankB;
        auto& inUse = target == 0 ? sectionsInUseA : sectionsInUseB;
        const int lane = 2 * target;

        const int count = designedSections.size();
        // The bank's state was built under its last design. Near the new one it fits, and the
        // fade-in stays seamless; an octave or more away (a low cut-off jumped to from a high
        // one) it rang at many times the signal, so there the bank starts from rest.
        auto& previousFrequency = bankFrequency[(size_t) target];
        const bool near = designedFrequency < 2.0f * previousFrequency && previousFrequency < 2.0f * designedFrequency;
        const bool fromRest = count != inUse || ! near;
        previousFrequency = designedFrequency;

        for (int j = 0; j < count; ++j)
        {
            auto* coefficients = designedSections.getObjectPointerUnchecked (j);

            // The retired slots are empty here (every design clears them), so this
            // only moves references; the old objects die on the next design.
            retiredSections[(size_t) j] = std::move (bank[(size_t) j]);
            bank[(size_t) j] = coefficients;

            const float* raw = coefficients->getRawCoefficients();
            auto& c = coefficientLanes[(size_t) j];
            for (int k = lane; k < lane + 2; ++k)
            {
                c.b0[k] = raw[0];
                c.b1[k] = raw[1];
                c.b2[k] = raw[2];
                c.a1[k] = raw[3];
                c.a2[k] = raw[4];
                if (fromRest)
                {
                    state1[(size_t) j][k] = 0.0f;
                    state2[(size_t) j][k] = 0.0f;
                }
            }
        }

        inUse = count;
        activeBank = target;
        crossfade.setTarget ((float) target);
        ready.store (false, std::memory_order_release);
    }

    busy.store (false, std::memory_order_release);
}
}
