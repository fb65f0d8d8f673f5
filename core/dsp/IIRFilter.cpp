#include "IIRFilter.h"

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
    for (auto* bank : { &bankALeft, &bankARight, &bankBLeft, &bankBRight })
    {
        bank->reserve ((size_t) sectionCapacity);
        for (int j = 0; j < sectionCapacity; ++j)
            bank->push_back (std::make_unique<Section> (new Coefficients (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f)));
    }
}

IIRFilter::~IIRFilter()
{
    stopThread (-1);
}

void IIRFilter::prepare (RenderSpec& spec)
{
    // Waits out a design in progress: a thread killed by force may die holding a lock.
    stopThread (-1);

    sampleRate = spec.sampleRate;
    bankBufferA.setSize (std::max (0, spec.numChannels), std::max (0, spec.maximumBlockSize));
    bankBufferB.setSize (std::max (0, spec.numChannels), std::max (0, spec.maximumBlockSize));
    bankBufferA.clear();
    bankBufferB.clear();
    crossfade.prepare (sampleRate);
    zeroAllSections();

    calculateImpulseResponse();
    startThread();
}

void IIRFilter::reset() noexcept
{
    zeroAllSections();
}

void IIRFilter::zeroAllSections() noexcept
{
    for (auto* bank : { &bankALeft, &bankARight, &bankBLeft, &bankBRight })
        for (auto& section : *bank)
            section->reset();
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
    ready.store (true, std::memory_order_release);
}

void IIRFilter::run()
{
    while (! threadShouldExit())
    {
        // The flag is taken only when there is something to design, so an idle worker
        // never makes the audio thread put off a hand-over.
        bool expected = false;
        if (! settingsApplied() && busy.compare_exchange_strong (expected, true, std::memory_order_acquire))
        {
            if (! settingsApplied())
            {
                applySettings();
                calculateImpulseResponse();
            }
            busy.store (false, std::memory_order_release);
        }

        wait (waitTimeMs);
    }
}

void IIRFilter::runBank (Bank& left, Bank& right, std::int32_t sectionsInUse,
                         juce::AudioBuffer<float>& bankBuffer, int numSamples) noexcept
{
    const int numChannels = std::min (bankBuffer.getNumChannels(), 2);

    for (int c = 0; c < numChannels; ++c)
    {
        float* data = bankBuffer.getWritePointer (c);
        juce::dsp::AudioBlock<float> block (&data, 1, (size_t) numSamples);
        const juce::dsp::ProcessContextReplacing<float> context (block);
        auto& sections = c == 0 ? left : right;

        for (int j = 0; j < sectionsInUse; ++j)
            sections[(size_t) j]->process (context);
    }
}

void IIRFilter::render (juce::AudioBuffer<float>& buffer, RenderInfo& info) noexcept
{
    const int n = std::min (info.numSamples, bankBufferA.getNumSamples());
    const int numChannels = std::min (buffer.getNumChannels(), bankBufferA.getNumChannels());

    if (n > 0)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            bankBufferA.copyFrom (c, 0, buffer, c, 0, n);
            bankBufferB.copyFrom (c, 0, buffer, c, 0, n);
        }

        runBank (bankALeft, bankARight, sectionsInUseA, bankBufferA, n);
        runBank (bankBLeft, bankBRight, sectionsInUseB, bankBufferB, n);
    }

    for (int i = 0; i < std::max (0, n); ++i)
    {
        const float d = crossfade.next();
        for (int c = 0; c < numChannels; ++c)
            buffer.getWritePointer (c)[i] = bankBufferA.getSample (c, i) * (1.0f - d)
                                          + bankBufferB.getSample (c, i) * d;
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
        auto& left = target == 0 ? bankALeft : bankBLeft;
        auto& right = target == 0 ? bankARight : bankBRight;
        auto& inUse = target == 0 ? sectionsInUseA : sectionsInUseB;

        const int count = designedSections.size();
        const bool countChanged = count != inUse;

        for (int j = 0; j < count; ++j)
        {
            auto* coefficients = designedSections.getObjectPointerUnchecked (j);

            // The retired slots are empty here (every design clears them), so this
            // only moves references; the old objects die on the next design.
            retiredSections[(size_t) (2 * j)] = std::move (left[(size_t) j]->coefficients);
            retiredSections[(size_t) (2 * j + 1)] = std::move (right[(size_t) j]->coefficients);
            left[(size_t) j]->coefficients = coefficients;
            right[(size_t) j]->coefficients = coefficients;

            if (countChanged)
            {
                left[(size_t) j]->reset();
                right[(size_t) j]->reset();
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
