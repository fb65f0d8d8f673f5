#include "StereoOversampler.h"

#include <core/dsp/Silence.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace brivane
{
namespace
{
    // The framework's stage settings for its polyphase IIR oversampling without
    // maximum quality: stage n's transition widths and stopband attenuations.
    float transitionUp (int n) { return 0.12f * (n == 0 ? 0.5f : 1.0f); }
    float transitionDown (int n) { return 0.15f * (n == 0 ? 0.5f : 1.0f); }
    float stopbandUp (int n) { return -70.0f + 8.0f * (float) n; }
    float stopbandDown (int n) { return -60.0f + 8.0f * (float) n; }

    // The allpass coefficients of one half-band filter in the framework's order: every
    // section of the direct path, then the delayed path's after its pure delay.
    juce::Array<float> allpassCoefficients (float transitionWidth, float stopband)
    {
        auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, stopband);
        juce::Array<float> result;
        for (int i = 0; i < structure.directPath.size(); ++i)
            result.add (structure.directPath.getObjectPointer (i)->coefficients[0]);
        for (int i = 1; i < structure.delayedPath.size(); ++i)
            result.add (structure.delayedPath.getObjectPointer (i)->coefficients[0]);
        return result;
    }

    constexpr std::int32_t kAll = -1;

    bool allZero (const std::vector<Lanes>& v) noexcept
    {
        return std::all_of (v.begin(), v.end(), [] (Lanes x) { return isSilent (x); });
    }
}

StereoOversampler::StereoOversampler (int order)
{
    stages.resize ((size_t) std::clamp (order, 1, kMaxOrder));
    for (int n = 0; n < (int) stages.size(); ++n)
    {
        auto& stage = stages[(size_t) n];
        makeSteps (allpassCoefficients (transitionUp (n), stopbandUp (n)), stage.up, stage.upActive);
        makeSteps (allpassCoefficients (transitionDown (n), stopbandDown (n)), stage.down, stage.downActive);
        stage.upState.assign (stage.up.size(), Lanes {});
        stage.downState.assign (stage.down.size(), Lanes {});
        // Only a path's last allpass can be missing, on the delayed path.
        stage.fullUp = (int) stage.up.size() - (! stage.upActive.empty() && stage.upActive.back()[2] == 0 ? 1 : 0);
        stage.fullDown = (int) stage.down.size() - (! stage.downActive.empty() && stage.downActive.back()[2] == 0 ? 1 : 0);
    }

    // The latency and the fractional delay that makes it whole, as the framework
    // computes them (its figures come from the equivalent IIR's phase).
    const juce::dsp::Oversampling<float> reference (2, stages.size(), juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, false, false);
    const float uncompensated = reference.getLatencyInSamples();
    fractionalDelay = 1.0f - (uncompensated - std::floor (uncompensated));
    if (fractionalDelay == 1.0f)
        fractionalDelay = 0.0f;
    else if (fractionalDelay < 0.618f)
        fractionalDelay += 1.0f;
    latency = uncompensated + fractionalDelay;

    // The framework's Thiran delay line split into its whole and fractional parts:
    // from 0.618 up to 1.618 samples the whole part is always 0.
    if (fractionalDelay > 0.0f)
    {
        const float limited = juce::jlimit (0.0f, 8.0f, fractionalDelay);
        const auto whole = (int) std::floor (limited);
        float fraction = limited - (float) whole;
        if (fraction < 0.618f && whole >= 1)
            ++fraction;
        jassert (fraction >= 0.618f && fraction < 1.618f);
        thiranAlpha = (1 - fraction) / (1 + fraction);
    }
}

// The framework runs the first half of the coefficients (rounded up) as the direct
// path and the rest as the delayed path: step k pairs direct k with delayed k.
void StereoOversampler::makeSteps (const juce::Array<float>& coefficients, std::vector<Lanes>& steps, std::vector<LaneMask>& active)
{
    const int count = coefficients.size();
    const int delayed = count / 2;
    const int direct = count - delayed;
    steps.clear();
    active.clear();
    for (int k = 0; k < direct; ++k)
    {
        const float d = coefficients[k];
        const bool hasDelayed = k < delayed;
        const float e = hasDelayed ? coefficients[direct + k] : 0.0f;
        steps.push_back (lanes (d, d, e, e));
        active.push_back (LaneMask { kAll, kAll, hasDelayed ? kAll : 0, hasDelayed ? kAll : 0 });
    }
}

void StereoOversampler::initProcessing (int maximumSamples)
{
    maxSamples = std::max (maximumSamples, 0);
    output.assign ((size_t) (2 * maxSamples * getFactor()), 0.0f);
    reset();
}

void StereoOversampler::reset() noexcept
{
    for (auto& stage : stages)
    {
        std::fill (stage.upState.begin(), stage.upState.end(), Lanes {});
        std::fill (stage.downState.begin(), stage.downState.end(), Lanes {});
        stage.delayed = Lanes {};
    }
    thiranInput = thiranOutput = Lanes {};
}

// Each allpass: out = alpha x in + state; state = in - alpha x out. Lanes: direct
// path left and right, delayed path left and right. One input pair (in lanes 0 and 1,
// repeated in 2 and 3) gives output pairs 2i (direct path, lanes 0 and 1) and 2i + 1
// (delayed path, lanes 2 and 3).
inline Lanes StereoOversampler::upPair (Stage& stage, Lanes v) noexcept
{
    const Lanes* alpha = stage.up.data();
    Lanes* state = stage.upState.data();
    for (int k = 0; k < stage.fullUp; ++k)
    {
        const Lanes o = alpha[k] * v + state[k];
        state[k] = v - alpha[k] * o;
        v = o;
    }
    if (stage.fullUp < (int) stage.up.size())
    {
        const int k = stage.fullUp;
        const LaneMask active = stage.upActive[(size_t) k];
        const Lanes o = alpha[k] * v + state[k];
        state[k] = select (active, v - alpha[k] * o, state[k]);
        v = select (active, o, v);
    }
    return v;
}

// Pairs 2i and 2i + 1 in (direct and delayed path), pair i out in lanes 0 and 1.
inline Lanes StereoOversampler::downPair (Stage& stage, Lanes v) noexcept
{
    const Lanes* alpha = stage.down.data();
    Lanes* state = stage.downState.data();
    for (int k = 0; k < stage.fullDown; ++k)
    {
        const Lanes o = alpha[k] * v + state[k];
        state[k] = v - alpha[k] * o;
        v = o;
    }
    if (stage.fullDown < (int) stage.down.size())
    {
        const int k = stage.fullDown;
        const LaneMask active = stage.downActive[(size_t) k];
        const Lanes o = alpha[k] * v + state[k];
        state[k] = select (active, v - alpha[k] * o, state[k]);
        v = select (active, o, v);
    }
    const Lanes out = (stage.delayed + v) * 0.5f;
    stage.delayed = __builtin_shufflevector (v, v, 2, 3, 2, 3);
    return out;
}

// Stage s and the stages after it for one pair, depth first: each stage still sees
// its pairs in order, so the results are those of one stage after the other, while
// the pairs pass from stage to stage in registers and the stages' recurrences overlap.
template <int s, int count>
inline void StereoOversampler::upFrom (Lanes v, float*& out) noexcept
{
    const Lanes y = upPair (stages[(size_t) s], v);
    if constexpr (s + 1 == count)
    {
        std::memcpy (out, &y, sizeof (y));
        out += 4;
    }
    else
    {
        upFrom<s + 1, count> (__builtin_shufflevector (y, y, 0, 1, 0, 1), out);
        upFrom<s + 1, count> (__builtin_shufflevector (y, y, 2, 3, 2, 3), out);
    }
}

// The pair stage s gives for the next 2^(count - s) pairs of the input, depth first.
template <int s, int count>
inline Lanes StereoOversampler::downTo (const float*& in) noexcept
{
    Lanes v;
    if constexpr (s + 1 == count)
    {
        std::memcpy (&v, in, sizeof (v));
        in += 4;
    }
    else
    {
        const Lanes a = downTo<s + 1, count> (in);
        const Lanes b = downTo<s + 1, count> (in);
        v = __builtin_shufflevector (a, b, 0, 1, 4, 5);
    }
    return downPair (stages[(size_t) s], v);
}

template <int count>
void StereoOversampler::upSamples (const float* left, const float* right, int n) noexcept
{
    float* out = output.data();
    for (int i = 0; i < n; ++i)
        upFrom<0, count> (lanes (left[i], right[i], left[i], right[i]), out);
}

template <int count>
void StereoOversampler::downSamples (float* left, float* right, int n) noexcept
{
    const float* in = output.data();
    for (int i = 0; i < n; ++i)
    {
        Lanes y = downTo<0, count> (in);
        if (fractionalDelay > 0.0f)
        {
            // The framework's Thiran interpolation with no whole delay: the previous
            // input plus alpha times the difference of this input and the last output.
            const Lanes x = y;
            y = thiranInput + thiranAlpha * (x - thiranOutput);
            thiranInput = x;
            thiranOutput = y;
        }
        left[i] = y[0];
        right[i] = y[1];
    }
}

bool StereoOversampler::upRestsOn (const float* left, const float* right, int n) const noexcept
{
    return isSilent (left, n) && isSilent (right, n)
        && std::all_of (stages.begin(), stages.end(), [] (const Stage& stage) { return allZero (stage.upState); });
}

bool StereoOversampler::downRests() const noexcept
{
    return isSilent (thiranInput) && isSilent (thiranOutput)
        && std::all_of (stages.begin(), stages.end(), [] (const Stage& stage) { return allZero (stage.downState) && isSilent (stage.delayed); });
}

bool StereoOversampler::restsOn (const float* left, const float* right, int n) const noexcept
{
    n = std::clamp (n, 0, maxSamples);
    return upRestsOn (left, right, n) && downRests();
}

float* StereoOversampler::processSamplesUp (const float* left, const float* right, int n) noexcept
{
    n = std::clamp (n, 0, maxSamples);

    // Allpasses at rest given silence give silence and stay at rest.
    if (upRestsOn (left, right, n))
    {
        std::fill_n (output.begin(), 2 * n * getFactor(), 0.0f);
        return output.data();
    }

    switch (stages.size())
    {
        case 1:  upSamples<1> (left, right, n); break;
        case 2:  upSamples<2> (left, right, n); break;
        case 3:  upSamples<3> (left, right, n); break;
        default: upSamples<kMaxOrder> (left, right, n); break;
    }

    for (auto& stage : stages)
        for (auto& s : stage.upState)
            s = snapToZero (s);
    return output.data();
}

void StereoOversampler::processSamplesDown (float* left, float* right, int n) noexcept
{
    n = std::clamp (n, 0, maxSamples);

    if (downRests() && isSilent (output.data(), 2 * n * getFactor()))
    {
        std::fill_n (left, n, 0.0f);
        std::fill_n (right, n, 0.0f);
        return;
    }

    switch (stages.size())
    {
        case 1:  downSamples<1> (left, right, n); break;
        case 2:  downSamples<2> (left, right, n); break;
        case 3:  downSamples<3> (left, right, n); break;
        default: downSamples<kMaxOrder> (left, right, n); break;
    }

    for (auto& stage : stages)
        for (auto& s : stage.downState)
            s = snapToZero (s);
}
}
