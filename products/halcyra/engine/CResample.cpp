/*
 * Converts interleaved float audio between sample rates by weighting the input frames around each
 * output time with a windowed sinc. Init allocates the memory and fills a half-sinc table and its
 * differences; Process then appends input to a buffer, counts the output times inside the part
 * that can be filtered, filters each channel and slides the buffer down. The output position and
 * some past frames survive between calls, so consecutive calls form one stream until Reset, even
 * if the rates change. The free functions at the end forward to a handle.
 */
#include "CResample.h"

#include "zplServices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
    constexpr int kEntriesPerCrossing = 256;
    constexpr double kBeta = 9.0;
    constexpr double kPi = 3.14159265358979323846;
    constexpr double kOutputScale = 0.99;

    // Sums the power series of the modified Bessel function, each term made from the one before by
    // (x / 2k)^2: for x = 2 the terms are 1, 1, 0.25, 0.028 and so on, near 2.28. It stops when a
    // term is too small to change the sum.
    double besselI0 (double x)
    {
        double sum = 1.0, term = 1.0;
        const double half = x / 2.0;
        for (int k = 1; k < 1000; ++k)
        {
            const double t = half / k;
            term *= t * t;
            sum += term;
            if (term < 1e-21 * sum)
                break;
        }
        return sum;
    }

    // The look-ahead for an input rate 1000 times the output rate, which lookaheadFor uses as its
    // cap.
    int headroomFrames (int zeroCrossings) { return 1000 * (zeroCrossings + 1) + 1; }
}

CResampleBase::CResampleBase (unsigned zeroCrossings, int frames, int numChannels)
    : Nz (static_cast<int> (zeroCrossings)), maxFrames (frames), channels (numChannels)
{
}

int CResampleBase::Create (CResampleBase*& resampler, int sampleType, unsigned zeroCrossings, int frames, int numChannels, int)
{
    resampler = nullptr;
    if (zeroCrossings < 1 || zeroCrossings > 120 || sampleType != 0 || frames < 1 || numChannels < 1)
        return 5000003;
    zplVecLibDispatcher (-1);
    auto* created = new (std::nothrow) CResampleFloat (zeroCrossings, frames, numChannels);
    if (created == nullptr)
        return 1000001;
    const int result = created->Init();
    if (result != 0)
    {
        delete created;
        return result;
    }
    resampler = created;
    return 0;
}

int CResampleBase::Destroy (CResampleBase*& resampler)
{
    if (resampler == nullptr)
        return 5000003;
    delete resampler;
    resampler = nullptr;
    return 0;
}

double CResampleBase::sinc (double x, double rolloff)
{
    if (x == 0.0)
        return rolloff;
    return std::sin (rolloff * kPi * x) / (kPi * x);
}

// One half of a Kaiser window: 1 at i = 0, falling to 1 / I0(beta) at the last entry. The max
// keeps rounding from passing a negative value to sqrt.
double CResampleBase::window (int i, int length, double beta)
{
    const double r = static_cast<double> (i) / (length - 1);
    const double arg = 1.0 - r * r;
    return besselI0 (beta * std::sqrt (std::max (0.0, arg))) / besselI0 (beta);
}

int CResampleBase::lookaheadFor (double inRate, double outRate) const
{
    const int wanted = static_cast<int> ((Nz + 1) * std::max (1.0, inRate / outRate) + 1);
    // Xoff takes part so that the span doesn't shrink before Reset. With Nz 13, Xoff starts at 28;
    // ratio 1 wants 15 and keeps 28, ratio 2 wants 29 and gets it.
    return std::min (std::max (Xoff, wanted), headroomFrames (Nz));
}

int CResampleBase::getNumOfSamplesNeeded (int outFrames, float inRate, float outRate) const
{
    if (outFrames <= 0 || ! (inRate > 0.0f) || ! (outRate > 0.0f))
        return 0;
    const double dt = static_cast<double> (inRate) / outRate;
    // Frames to filter so that outFrames output times fall before their end, plus
    // the look-ahead the right wing needs, less what is buffered already.
    const double last = (Time - Xp) + (outFrames - 1) * dt;
    const long long toFilter = static_cast<long long> (std::floor (last)) + 1;
    // After Reset, at equal rates with Nz 13, 256 output frames need 256 + 28 = 284 input frames,
    // the 28 being look-ahead that stays buffered.
    const long long needed = toFilter + lookaheadFor (inRate, outRate) - (Xread - Xp);
    return static_cast<int> (std::max<long long> (0, needed));
}

CResampleFloat::CResampleFloat (unsigned zeroCrossings, int frames, int numChannels)
    : CResampleBase (zeroCrossings, frames, numChannels)
{
}

CResampleFloat::~CResampleFloat() { DeInit(); }

int CResampleFloat::Init()
{
    const int nw = kEntriesPerCrossing * Nz;
    // Room for maxFrames new frames on top of history and look-ahead at the largest Xoff: with Nz
    // 13 and maxFrames 512 that takes 2 x 14001 + 512 = 28514, and this sum gives 28542.
    capacityFrames = maxFrames + 1002 * Nz + 1003 + headroomFrames (Nz);
    imp = zplfMalloc (nw);
    impD = zplfMalloc (nw);
    buffer = zplfMalloc (capacityFrames * channels);
    if (imp == nullptr || impD == nullptr || buffer == nullptr)
    {
        DeInit();
        return 1000001;
    }
    InitTables();
    Reset();
    return 0;
}

void CResampleFloat::DeInit()
{
    zplfFree (imp);
    zplfFree (impD);
    zplfFree (buffer);
    imp = impD = buffer = nullptr;
}

void CResampleFloat::InitTables()
{
    const int nw = kEntriesPerCrossing * Nz;
    // Moves the cutoff nearer the band edge as the table gets longer: 0.925 at Nz 32, 0.99375 at
    // the maximum of 120.
    const double rolloff = 0.9 + Nz * 0.025 * 0.03125;
    imp[0] = static_cast<float> (rolloff);
    for (int i = 1; i < nw; ++i)
        imp[i] = static_cast<float> (window (i, nw, kBeta) * sinc (static_cast<double> (i) / kEntriesPerCrossing, rolloff));
    for (int i = 1; i < nw; ++i)
        impD[i - 1] = imp[i] - imp[i - 1];
    // The last entry has no successor, so its value is held and interpolation needs nothing past
    // the table.
    impD[nw - 1] = 0.0f;
}

void CResampleFloat::Reset()
{
    zplfSetZero (buffer, capacityFrames * channels);
    // The zeros before Xp act as history, so the first output falls on the first input frame.
    Xoff = 2 * Nz + 2;
    Xp = Xoff;
    Xread = Xoff;
    Time = Xoff;
    firstCall = true;
    lastOutput = 0;
}

int CResampleFloat::Process (const float* in, float* out, int, int frames, float inRate, float outRate)
{
    if (frames <= 0 || ! (inRate > 0.0f) || ! (outRate > 0.0f))
        return 0;
    int written = 0;
    // More than maxFrames at once is taken a part at a time.
    for (int done = 0; done < frames;)
    {
        const int n = std::min (maxFrames, frames - done);
        written += processChunk (in + done * channels, out + written * channels, n, inRate, outRate);
        done += n;
    }
    lastOutput = written;
    return written;
}

int CResampleFloat::processChunk (const float* in, float* out, int frames, double inRate, double outRate)
{
    // A larger ratio needs more history and look-ahead: zeros go in front.
    const int wantedXoff = lookaheadFor (inRate, outRate);
    if (wantedXoff > Xoff)
    {
        // All positions move by the same amount, so Time keeps pointing at the same audio.
        const int grow = wantedXoff - Xoff;
        std::memmove (buffer + grow * channels, buffer, static_cast<size_t> (Xread * channels) * sizeof (float));
        zplfSetZero (buffer, grow * channels);
        Xp += grow;
        Xread += grow;
        Time += grow;
        Xoff = wantedXoff;
    }

    // in may be out: the input is copied before anything is written.
    std::memcpy (buffer + Xread * channels, in, static_cast<size_t> (frames * channels) * sizeof (float));
    Xread += frames;
    firstCall = false;

    // The last Xoff frames wait as look-ahead for a later call.
    const int toFilter = Xread - Xp - Xoff;
    if (toFilter <= 0)
        return 0;

    const double dt = inRate / outRate;
    const double end = static_cast<double> (Xp + toFilter);
    int outputs = 0;
    double t = Time;
    // At dt 2 with 5 frames to filter, outputs fall at 0, 2 and 4 and t ends at 6, one frame into
    // the next call's part. Time is stored only after the filter loop, because each channel starts
    // from the old value.
    while (t < end)
    {
        ++outputs;
        t += dt;
    }
    for (int c = 0; c < channels; ++c)
        filter (c, outputs, outRate / inRate, out);

    Time = t;
    Xp += toFilter;
    const int shift = Xp - Xoff;
    std::memmove (buffer, buffer + shift * channels, static_cast<size_t> ((Xread - shift) * channels) * sizeof (float));
    Xread -= shift;
    Xp = Xoff;
    Time -= shift;
    return outputs;
}

void CResampleFloat::filter (int channel, int outputs, double factor, float* out) const
{
    // Table positions carry 7 fraction bits below the entry index, so one crossing spans 256 x 128
    // = 32768.
    const long long tableEnd = 128LL * kEntriesPerCrossing * Nz;
    // The step per input frame: 32768 when raising the rate, 16384 at factor 0.5. The smaller step
    // makes the wings twice as wide in frames and lowers the cutoff to the output's band; gain
    // halves to match the doubled number of terms.
    const long long dh = static_cast<long long> (std::min (256.0, 256.0 * factor) * 128.0 + 0.5);
    const float gain = static_cast<float> (kOutputScale * std::min (1.0, factor));
    const double dt = 1.0 / factor;
    const float* x = buffer + channel;
    const int stride = channels;

    double time = Time;
    for (int o = 0; o < outputs; ++o)
    {
        // Keeps 15 fraction bits: time 10.25 gives i0 10 and frac 8192, so at factor 1 the left
        // wing starts a quarter crossing out and the right wing, on frame 11, three quarters out.
        const long long t = static_cast<long long> (time * 32768.0);
        const long long i0 = t >> 15;
        const long long frac = t & 32767;

        float left = 0.0f;
        long long i = i0;
        for (long long u = (dh * frac) >> 15; u < tableEnd; u += dh, --i)
        {
            const long long e = u >> 7;
            left += x[i * stride] * (imp[e] + impD[e] * static_cast<float> (u & 127) * (1.0f / 128.0f));
        }

        float right = 0.0f;
        i = i0 + 1;
        // When the output time falls exactly on a frame, the left wing already takes that frame at
        // distance 0, so the right wing starts a full step out.
        for (long long v = (frac != 0 ? 0 : dh) + ((dh * ((-t) & 32767)) >> 15); v < tableEnd - 128; v += dh, ++i)
        {
            const long long e = v >> 7;
            right += x[i * stride] * (imp[e] + impD[e] * static_cast<float> (v & 127) * (1.0f / 128.0f));
        }

        out[o * stride + channel] = (left + right) * gain;
        time += dt;
    }
}

int ResampleCreateInstance (CResampleBase*& handle, unsigned zeroCrossings, int maxFrames, int channels, int sampleType, int reserved)
{
    return CResampleBase::Create (handle, sampleType, zeroCrossings, maxFrames, channels, reserved);
}

int Resample (CResampleBase* handle, const float* in, float* out, int channels, int frames, float inRate, float outRate)
{
    return handle->Process (in, out, channels, frames, inRate, outRate);
}

int ResampleGetSamplesNeeded (CResampleBase* handle, int outFrames, float inRate, float outRate)
{
    return handle->getNumOfSamplesNeeded (outFrames, inRate, outRate);
}

void ResampleReset (CResampleBase* handle) { handle->Reset(); }

int ResampleDestroyInstance (CResampleBase*& handle)
{
    // The result is dropped, so a null handle returns 0 here as well.
    CResampleBase::Destroy (handle);
    return 0;
}
