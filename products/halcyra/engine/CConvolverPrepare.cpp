#include "CConvolver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <thread>

// The preparation: the loaded response is analysed, adapted in length, reversed,
// split into an early and a late part that are stretched, pitched and filtered on
// their own, merged again, shaped by the envelope and cut into partition spectra.

namespace
{
    constexpr int kStretchBlock = CElastiqueMCIf::kOutputBlock;

    void copyFloats (float* dst, const float* src, int count)
    {
        if (count > 0)
            std::memcpy (dst, src, static_cast<size_t> (count) * sizeof (float));
    }
}

int CConvolver::ApplyParameterChanges (void (*callback) (void*), void* context)
{
    beginExclusive();
    if (! irLoaded || (state.load() & kTakeOverPending) != 0)
    {
        endExclusive (0);
        return kNotPossible;
    }

    const int f = std::max (blockSize, 16384);
    workCapacity = f * static_cast<int32_t> (std::ceil (1.5 * loadedCapacity / f + 1.0));
    WorkSet sets[3];
    auto release = [&sets]
    {
        for (auto& set : sets)
            for (auto*& w : set)
            {
                zplfFree (w);
                w = nullptr;
            }
    };
    auto fail = [&] (int result)
    {
        release();
        endExclusive (0);
        return result;
    };

    try
    {
        for (auto& set : sets)
        {
            set.assign (static_cast<size_t> (irChannels), nullptr);
            for (auto*& w : set)
            {
                w = zplfCalloc (workCapacity);
                if (w == nullptr)
                    return fail (kMemError);
            }
        }
        WorkSet& work = sets[0];
        WorkSet& early = sets[1];
        WorkSet& late = sets[2];

        if ((pendingChanges & kPendingAnalysis) != 0)
            AnalyzeImpulseResponse();
        ApplyLengthAdaptation (work);
        ApplyReverse (work);
        ApplyTimeStretching (work, early, late, hostRate / requestedRate);
        ApplyFiltering (early, 0);
        ApplyFiltering (late, 1);
        if (ApplyBlockSize (requestedBlockSize) != 0)
            return fail (kMemError);
        ApplyERLRMerge (work, early, late);
        ApplyEnvelope (work);
        for (int c = 0; c < irChannels; ++c)
            convPaddedFFT (c, work[static_cast<size_t> (c)]);
        // A one-channel response serves every engine channel.
        if (channels > 1 && irChannels == 1)
            for (int c = 1; c < channels; ++c)
                std::memcpy (channelData[static_cast<size_t> (c)].H, channelData[0].H, static_cast<size_t> (spectrumStorage) * sizeof (float));
        ApplyDecayTime();
        ApplyNormalizationTarget (work);
    }
    catch (const std::bad_alloc&)
    {
        return fail (kMemError);
    }

    activeRate = requestedRate;
    pendingChanges = 0;
    endExclusive (kReady | kTakeOverPending);
    if (callback != nullptr)
        callback (context);
    release();
    return kNoError;
}

// ---------------------------------------------------------------------------------
// Analysis of the loaded response: onset, end, energy decay curve in 2 ms frames,
// the early/late split where the decay turns diffuse, and the -5 dB and -35 dB points.

void CConvolver::AnalyzeImpulseResponse()
{
    const int N = loadedLength;
    const float R = hostRate;
    const float d = 0.002f * R;
    const int u = static_cast<int> (d);
    const int I = static_cast<int> (d + 0.5f);

    std::vector<double> e (static_cast<size_t> (N), 0.0);
    for (int c = 0; c < irChannels; ++c)
    {
        const float* x = channelData[static_cast<size_t> (c)].loaded;
        for (int i = 0; i < N; ++i)
            e[static_cast<size_t> (i)] += x[i];
    }
    double mean = 0.0;
    for (double v : e)
        mean += v;
    mean /= std::max (N, 1);
    double pk = 0.0;
    for (auto& v : e)
    {
        v = std::abs ((v - mean) / irChannels);
        pk = std::max (pk, v);
    }

    int o = 0;
    for (int i = 0; i < N; ++i)
        if (e[static_cast<size_t> (i)] != 0.0 && e[static_cast<size_t> (i)] >= onsetThreshold * pk)
        {
            o = std::max (i - 1, 0);
            break;
        }
    int end = N;
    for (int i = N - 1; i >= 1; --i)
        if (e[static_cast<size_t> (i)] != 0.0 && e[static_cast<size_t> (i)] >= endThreshold * pk)
        {
            end = i;
            break;
        }
    const int F = std::max (end - o, 0);

    for (auto& v : e)
        v *= v;
    auto energy = [&e] (int from, int count)
    {
        double s1 = 0.0;
        for (int i = from; i < from + count; ++i)
            s1 += e[static_cast<size_t> (i)];
        return s1;
    };

    // Energy decay curve, integrated backwards and normalised to its first frame.
    std::vector<double> edc;
    if (F < u)
        edc.push_back (energy (o, F));
    else
    {
        const int count = static_cast<int> ((static_cast<float> (F) - d) / d - 1.0f) + 1;
        edc.resize (static_cast<size_t> (std::max (count, 1)), 0.0);
        for (int j = 0; j < count; ++j)
            edc[static_cast<size_t> (j)] = energy (o + j * u, u);
        for (int j = count - 2; j >= 0; --j)
            edc[static_cast<size_t> (j)] += edc[static_cast<size_t> (j + 1)];
    }
    const int frames = static_cast<int> (edc.size());
    const int n = std::clamp (static_cast<int> ((static_cast<float> (F) - 0.3f * R) / d), 0, frames);
    if (edc[0] > 0.0)
        for (int j = n - 1; j >= 0; --j)
            edc[static_cast<size_t> (j)] /= edc[0];

    // Diffuseness: about 3 for noise-like decay, more for sparse reflections. Places
    // not computed hold the energies at those places.
    std::vector<double> stat (static_cast<size_t> (n + 1), 0.0);
    for (int j = 0; j <= n && o + j < N; ++j)
        stat[static_cast<size_t> (j)] = e[static_cast<size_t> (o + j)];
    const int w = static_cast<int> (0.3f * R);
    auto diffuseness = [] (double s1, double s2, double count)
    {
        return s1 == 0.0 ? 0.0 : s2 / ((s1 / count) * (s1 / count) * (count - 1.0));
    };
    if (F >= u + w && u > 0)
    {
        // Window sums from per-frame sums: whole frames plus the remainder.
        const int whole = w / u, rest = w - whole * u;
        const int blocks = F / u;
        std::vector<double> f1 (static_cast<size_t> (blocks), 0.0), f2 (static_cast<size_t> (blocks), 0.0);
        for (int k = 0; k < blocks; ++k)
            for (int i = o + k * u; i < o + (k + 1) * u; ++i)
            {
                f1[static_cast<size_t> (k)] += e[static_cast<size_t> (i)];
                f2[static_cast<size_t> (k)] += e[static_cast<size_t> (i)] * e[static_cast<size_t> (i)];
            }
        for (int j = 0; j < n - 1; ++j)
        {
            double s1 = 0.0, s2 = 0.0;
            for (int k = j; k < j + whole; ++k)
            {
                s1 += f1[static_cast<size_t> (k)];
                s2 += f2[static_cast<size_t> (k)];
            }
            for (int i = o + (j + whole) * u; i < o + (j + whole) * u + rest; ++i)
            {
                s1 += e[static_cast<size_t> (i)];
                s2 += e[static_cast<size_t> (i)] * e[static_cast<size_t> (i)];
            }
            stat[static_cast<size_t> (j)] = diffuseness (s1, s2, w);
        }
    }
    else if (! stat.empty())
    {
        double s1 = 0.0, s2 = 0.0;
        for (int i = o; i < o + F; ++i)
        {
            s1 += e[static_cast<size_t> (i)];
            s2 += e[static_cast<size_t> (i)] * e[static_cast<size_t> (i)];
        }
        stat[0] = (s1 == 0.0 || F < 1) ? 0.0 : s2 / (std::max (F - 1, 1) * s1 * s1 / (static_cast<double> (F) * F));
    }

    auto leadingAbove = [&edc, n] (double level)
    {
        int count = 0;
        while (count < n && edc[static_cast<size_t> (count)] > level)
            ++count;
        return count;
    };

    // Early/late split: where the decay stops looking sparse, between -30 and -60 dB.
    const int a = leadingAbove (0.001);
    int b = a;
    while (b < n && edc[static_cast<size_t> (b)] > 1e-6)
        ++b;
    double statMean = 0.0;
    for (int j = 0; j < a; ++j)
        statMean += stat[static_cast<size_t> (j)];
    statMean /= std::max (a, 1);
    int m = 0;
    while (m < b && stat[static_cast<size_t> (m)] > statMean)
        ++m;
    int E = b;
    while (E > 0 && stat[static_cast<size_t> (E)] < statMean)
        --E;
    int offset;
    if (m <= a)
        offset = static_cast<int> (static_cast<float> (E < a ? (E + m) / 2 : m) * d + 0.5f);
    else
        offset = E <= a ? static_cast<int> (static_cast<float> (E) * d + 0.5f) : std::max (N / 2 - o, 0);
    analysisSplit = split = o + offset;
    // A fresh split is in forward order; a reverse mirrors it again.
    splitMirrored = false;

    time5dB = leadingAbove (0.31622776) * I;
    time35dB = leadingAbove (0.00031622776) * I;
    trimStart = o - I;
    trimEnd = end + static_cast<int> (0.4f * R + 0.5f);
}

void CConvolver::ApplyLengthAdaptation (WorkSet& work)
{
    const int start = trimOff ? -static_cast<int> (0.002f * hostRate + 1.5f) : trimStart;
    const int end = trimOff ? static_cast<int> (0.4f * hostRate + 1.5f) + loadedLength : trimEnd;
    const int s = std::max (start, 0);
    const int e = std::min (end, loadedLength);
    const int length = std::max (0, e - s);

    const int fadeIn = static_cast<int> (0.002f * hostRate + 0.5f);
    const int a = std::max (-start, 0);
    const int fadeOut = static_cast<int> (0.4f * hostRate + 0.5f);
    const int b = std::max (end - loadedLength, 0);
    for (int c = 0; c < irChannels; ++c)
    {
        float* w = work[static_cast<size_t> (c)];
        copyFloats (w, channelData[static_cast<size_t> (c)].loaded + s, length);
        zplfSetZero (w + length, workCapacity - length);
        for (int i = 0; i < fadeIn - a && i < length; ++i)
            w[i] *= static_cast<float> (a + i) / static_cast<float> (fadeIn);
        for (int i = b; i < fadeOut; ++i)
        {
            const int k = length - 1 - (i - b);
            if (k >= 0)
                w[k] *= static_cast<float> (i) / static_cast<float> (fadeOut);
        }
    }
    workLength = length;
    preparedPartitions = length / blockSize + 1;
    split = std::max (std::min (split, length), s);
}

void CConvolver::ApplyReverse (WorkSet& work)
{
    if (reverse)
    {
        if (! splitMirrored)
        {
            split = workLength - split;
            splitMirrored = true;
        }
        for (auto* w : work)
            std::reverse (w, w + workLength);
    }
    else if (splitMirrored)
    {
        split = workLength - split;
        splitMirrored = false;
    }
}

namespace
{
    // The stretcher is fed what it asks for and writes one block per call at
    // kStretchBlock x call, never past the capacity given, into zeros.
    void stretchPiece (CElastiqueMCIf& stretcher, const std::vector<const float*>& sources, int length,
                       const std::vector<float*>& parts, int capacity, float stretch, float pitch)
    {
        const size_t channels = sources.size();
        stretcher.SetStretchQPitchFactor (stretch, pitch, false);

        std::vector<const float*> in (channels);
        std::vector<float*> out (channels);
        int call = 0;
        // Output place of the current call; returns the room left there.
        auto place = [&]
        {
            const int offset = static_cast<int> (std::min<long long> (static_cast<long long> (kStretchBlock) * call, capacity));
            for (size_t c = 0; c < channels; ++c)
                out[c] = parts[c] + offset;
            return capacity - offset;
        };

        int position = 0;
        for (;;)
        {
            const int needed = stretcher.GetFramesNeeded();
            if (position + needed >= length)
                break;
            for (size_t c = 0; c < channels; ++c)
                in[c] = sources[c] + position;
            const int room = place();
            stretcher.ProcessData (in.data(), needed, out.data(), room);
            position += needed;
            ++call;
        }

        // The rest, zero-padded to what the stretcher asks for.
        const int rest = length - position;
        const int padded = std::max (stretcher.GetFramesNeeded(), rest);
        std::vector<std::vector<float>> last (channels, std::vector<float> (static_cast<size_t> (padded), 0.0f));
        for (size_t c = 0; c < channels; ++c)
        {
            copyFloats (last[c].data(), sources[c] + position, rest);
            in[c] = last[c].data();
        }
        int room = place();
        stretcher.ProcessData (in.data(), padded, out.data(), room);
        ++call;

        // The flush ends when the stretcher reports it, or at the latest when the part is full.
        const int maxCalls = capacity / kStretchBlock + 2;
        for (; call <= maxCalls; ++call)
        {
            room = place();
            if (stretcher.ProcessData (nullptr, 0, out.data(), room) == -1 || room <= 0)
                break;
        }
        stretcher.Reset();
    }

    // A long response is stretched in pieces side by side. Each piece starts well
    // before its share (the stretcher settles on the signal there) and runs on past it;
    // neighbours meet in a crossfade inside the tail, never among the early reflections.
    constexpr double kPieceSeconds = 3.0;     // shortest share worth a thread of its own
    constexpr double kFirstSeamSeconds = 2.0; // no seam before this
    constexpr double kLeadInSeconds = 0.5;
    constexpr double kRunOnSeconds = 0.25;
    // The short window settles sooner.
    constexpr double kShortWindowLeadInSeconds = 0.2;
    constexpr double kShortWindowRunOnSeconds = 0.1;
    constexpr double kSeamSeconds = 0.1;

    // Equal-power crossfade from a to b, corrected for how alike the two are (pieces
    // of the same signal are partly correlated), so the level holds through the seam.
    void crossfade (float* out, const float* a, const float* b, int count)
    {
        double ab = 0.0, aa = 0.0, bb = 0.0;
        for (int i = 0; i < count; ++i)
        {
            ab += static_cast<double> (a[i]) * b[i];
            aa += static_cast<double> (a[i]) * a[i];
            bb += static_cast<double> (b[i]) * b[i];
        }
        const double rho = aa > 0.0 && bb > 0.0 ? std::clamp (ab / std::sqrt (aa * bb), -0.5, 1.0) : 0.0;
        for (int i = 0; i < count; ++i)
        {
            const double u = (i + 0.5) / count;
            const double ga = std::cos (u * M_PI / 2.0), gb = std::sin (u * M_PI / 2.0);
            const double norm = 1.0 / std::sqrt (1.0 + 2.0 * rho * ga * gb);
            out[i] = static_cast<float> ((ga * a[i] + gb * b[i]) * norm);
        }
    }
}

// Stretching by 1/r while pitching by r brings each part to the processing rate.
// The parts arrive zeroed: the preparation allocates them so. The stretch dominates
// the preparation: a long response is cut into pieces (all channels of a piece in one
// stretcher, as one piece always was) that run on threads of their own, the calling
// thread taking the last; a thread that cannot be started leaves its piece to the
// calling thread.
void CConvolver::ApplyTimeStretching (const WorkSet& source, WorkSet& early, WorkSet& late, float r)
{
    struct Job
    {
        int inStart, inEnd;
        long long outStart;
        std::vector<float*> out;
        int capacity;
        float stretch, pitch;
    };
    struct Target { WorkSet* part; float stretch; size_t firstJob, jobCount; };

    // Equal factors give equal parts: stretch once (the reverb always asks for that).
    const bool equalParts = lateStretch == earlyStretch && latePitch == earlyPitch;
    std::vector<std::pair<WorkSet*, std::pair<float, float>>> parts { { &early, { earlyStretch / r, earlyPitch * r } } };
    if (! equalParts)
        parts.push_back ({ &late, { lateStretch / r, latePitch * r } });

    const int rate = static_cast<int> (hostRate);
    const auto threads = static_cast<int> (std::max (1u, std::thread::hardware_concurrency()));
    const int pieces = std::clamp (std::min (static_cast<int> (workLength / (kPieceSeconds * rate)), threads / static_cast<int> (parts.size())), 1, 16);

    // Seams in input samples, evenly spread, none too early.
    std::vector<int> seams;
    for (int k = 1; k < pieces; ++k)
        seams.push_back (std::max (static_cast<int> (kFirstSeamSeconds * rate), static_cast<int> (static_cast<long long> (workLength) * k / pieces)));
    const int half = static_cast<int> (kSeamSeconds * rate / 2);

    // A long response stretched in pieces without a change of pitch (the reverb's Size
    // on its long modes) takes the stretcher's short window, about three times faster:
    // its decay moves by a few per cent, most in the lowest octaves. Shorter responses,
    // and any pitch change, keep the finest stretch.
    const bool fast = pieces > 1 && std::all_of (parts.begin(), parts.end(), [] (const auto& part) { return part.second.second == 1.0f; });
    const int mode = fast ? CElastiqueMCIf::kModeShortWindow : CElastiqueMCIf::kModeStandard;
    const int leadIn = static_cast<int> ((fast ? kShortWindowLeadInSeconds : kLeadInSeconds) * rate);
    const int runOn = static_cast<int> ((fast ? kShortWindowRunOnSeconds : kRunOnSeconds) * rate);

    std::vector<Job> jobs;
    std::vector<Target> targets;
    std::vector<float*> buffers;
    const auto releaseBuffers = [&buffers]
    {
        for (auto* b : buffers)
            zplfFree (b);
        buffers.clear();
    };
    for (auto& [part, factors] : parts)
    {
        const auto [stretch, pitch] = factors;
        if (stretch == 1.0f && pitch == 1.0f)
        {
            for (int c = 0; c < irChannels; ++c)
                copyFloats ((*part)[static_cast<size_t> (c)], source[static_cast<size_t> (c)], workLength);
            continue;
        }
        targets.push_back ({ part, stretch, jobs.size(), static_cast<size_t> (pieces) });
        for (int k = 0; k < pieces; ++k)
        {
            Job job;
            job.inStart = k == 0 ? 0 : std::max (0, seams[static_cast<size_t> (k - 1)] - half - leadIn);
            job.inEnd = k == pieces - 1 ? workLength : std::min (workLength, seams[static_cast<size_t> (k)] + half + runOn);
            job.outStart = std::llround (static_cast<double> (job.inStart) * stretch);
            job.stretch = stretch;
            job.pitch = pitch;
            if (pieces == 1)
            {
                job.out = *part;
                job.capacity = workCapacity;
            }
            else
            {
                job.capacity = static_cast<int> (std::ceil ((job.inEnd - job.inStart) * std::max (stretch, 1.0f))) + 16 * kStretchBlock + 8192;
                for (int c = 0; c < irChannels; ++c)
                {
                    float* buffer = zplfCalloc (job.capacity);
                    if (buffer == nullptr)
                    {
                        releaseBuffers();
                        throw std::bad_alloc();
                    }
                    buffers.push_back (buffer);
                    job.out.push_back (buffer);
                }
            }
            jobs.push_back (std::move (job));
        }
    }

    if (mode != stretcherMode)
        DestroyStretchers();
    stretcherMode = mode;

    try
    {
        // One stretcher per job, made by the job's own thread and kept for later
        // preparations.
        if (stretchers.size() < jobs.size())
            stretchers.resize (jobs.size(), nullptr);

        // A job that fails reports it here, on the calling thread.
        std::vector<char> failed (jobs.size(), 0);
        const auto run = [this, &jobs, &failed, &source] (size_t i)
        {
            try
            {
                const auto& job = jobs[i];
                if (stretchers[i] == nullptr && CElastiqueMCIf::CreateInstance (stretchers[i], kStretchBlock, irChannels, hostRate, stretcherMode) != 0)
                    throw std::bad_alloc();
                std::vector<const float*> from;
                for (auto* channel : source)
                    from.push_back (channel + job.inStart);
                stretchPiece (*stretchers[i], from, job.inEnd - job.inStart, job.out, job.capacity, job.stretch, job.pitch);
            }
            catch (...)
            {
                failed[i] = 1;
            }
        };
        std::vector<std::thread> workers;
        workers.reserve (jobs.size());
        for (size_t i = 0; i + 1 < jobs.size(); ++i)
        {
            try
            {
                workers.emplace_back (run, i);
            }
            catch (...)
            {
                // No thread (none left, or no memory for its state): this one runs it.
                run (i);
            }
        }
        if (! jobs.empty())
            run (jobs.size() - 1);
        for (auto& t : workers)
            t.join();
        if (std::find (failed.begin(), failed.end(), 1) != failed.end())
            throw std::bad_alloc();
    }
    catch (...)
    {
        releaseBuffers();
        throw;
    }

    // Pieces laid end to end, each seam a crossfade centred on its place in the output.
    for (const auto& target : targets)
    {
        if (target.jobCount < 2)
            continue;
        for (int c = 0; c < irChannels; ++c)
        {
            float* part = (*target.part)[static_cast<size_t> (c)];
            long long from = 0;
            for (size_t k = 0; k < target.jobCount; ++k)
            {
                const Job& job = jobs[target.firstJob + k];
                const float* piece = job.out[static_cast<size_t> (c)];
                const bool last = k + 1 == target.jobCount;
                const long long seamStart = last ? 0 : std::llround (static_cast<double> (seams[k] - half) * target.stretch);
                const long long seamEnd = last ? 0 : std::llround (static_cast<double> (seams[k] + half) * target.stretch);
                // This piece alone from the end of the previous seam up to the next one.
                const long long to = last ? std::min<long long> (workCapacity, job.outStart + job.capacity) : seamStart;
                for (long long i = from; i < to; ++i)
                    part[i] = piece[i - job.outStart];
                if (last)
                    break;
                const Job& next = jobs[target.firstJob + k + 1];
                const int count = static_cast<int> (std::min<long long> (seamEnd, workCapacity) - seamStart);
                if (count > 0)
                    crossfade (part + seamStart, piece + (seamStart - job.outStart), next.out[static_cast<size_t> (c)] + (seamStart - next.outStart), count);
                from = seamEnd;
            }
        }
    }
    releaseBuffers();

    if (equalParts)
        for (int c = 0; c < irChannels; ++c)
            copyFloats (late[static_cast<size_t> (c)], early[static_cast<size_t> (c)], workCapacity);
}

void CConvolver::ApplyFiltering (WorkSet& part, int partIndex)
{
    const int count = std::min (static_cast<int> (1.5 * workLength), workCapacity);
    std::vector<const float*> in (part.begin(), part.end());
    for (auto* filter : filters[partIndex])
    {
        if (filter == nullptr)
            continue;
        // Every preparation starts from silence, so its result depends only on the settings.
        filter->Reset();
        filter->Process (in.data(), part.data(), count);
    }
}

// Early part up to the split, late part after it, joined by a cos^2 crossfade
// centred on the split as each part's stretch moved it.
void CConvolver::ApplyERLRMerge (WorkSet& work, const WorkSet& early, const WorkSet& late)
{
    const float q = requestedRate / hostRate;
    const int x = static_cast<int> (hostRate * crossfadeTime + 0.5f);
    const int half = x / 2;
    const float se = earlyStretch * q, sl = lateStretch * q;
    const float splitAt = static_cast<float> (split);

    const int eStart = static_cast<int> (se * splitAt - static_cast<float> (half) + 0.5f);
    const int eEnd = std::max (0, std::min (static_cast<int> (se * splitAt + static_cast<float> (half) + 0.5f),
                                            static_cast<int> (se * static_cast<float> (workLength) + 0.5f)));
    int eS = std::max (eStart, 0);
    const int lLen = static_cast<int> (sl * static_cast<float> (workLength) + 0.5f);
    int lS = std::max (static_cast<int> (sl * splitAt - static_cast<float> (half) + 0.5f), 0);
    const int lEnd = std::max (0, std::min (static_cast<int> (sl * splitAt + static_cast<float> (half) + 0.5f), lLen));
    eS = std::min (eS, eEnd);
    lS = std::min (lS, lEnd);

    if (lEnd - lS < eEnd - eS)
    {
        lS = lEnd - (eEnd - eS);
        if (lS < 0)
        {
            eS -= lS;
            lS = 0;
        }
    }
    else
    {
        eS = eEnd - (lEnd - lS);
        if (eS < 0)
        {
            lS -= eS;
            eS = 0;
        }
    }

    for (int c = 0; c < irChannels; ++c)
    {
        float* w = work[static_cast<size_t> (c)];
        const float* E = early[static_cast<size_t> (c)];
        const float* T = late[static_cast<size_t> (c)];
        zplfSetZero (w, workCapacity);
        copyFloats (w, E, eEnd);
        copyFloats (w + eEnd, T + lEnd, lLen - lEnd);
        for (int i = eS; i < eEnd; ++i)
        {
            const int k = lS + (i - eS);
            const double phase = (eS - eStart) + (i - eS);
            const double cg = std::cos (phase * (M_PI / 2.0) / x);
            const float g = static_cast<float> (cg * cg);
            w[i] = T[k] * (1.0f - g) + w[i] * g;
        }
    }

    processedLength = eEnd + lLen - lEnd;
    if (processedLengthLimit > 0)
        processedLength = std::min (processedLength, processedLengthLimit);

    // Partitions B, B, 2B, 2B, ... until they cover the processed response.
    int covered = 0, count = 0;
    while (covered < processedLength && count < partitionCount)
        covered += partitionLength (count++);
    preparedPartitions = count;
    processedLength = std::min (processedLength, covered);
}

void CConvolver::ApplyEnvelope (WorkSet& work)
{
    if (! irLoaded || envelope.size() < 2)
        return;
    const auto at = [this] (const _EnvelopePoint_& p) { return static_cast<int> (p.position * static_cast<float> (processedLength) + 0.5f); };
    const auto gainOf = [] (const _EnvelopePoint_& p) { return std::pow (10.0, p.level / 20.0); };
    for (size_t i = 0; i + 1 < envelope.size(); ++i)
    {
        const int from = at (envelope[i]), to = at (envelope[i + 1]);
        const double g0 = gainOf (envelope[i]), g1 = gainOf (envelope[i + 1]);
        for (auto* w : work)
            for (int k = from; k < std::min (to, workCapacity); ++k)
                w[k] *= static_cast<float> (g0 + (g1 - g0) * (k - from) / (to - from));
    }
}

void CConvolver::convPaddedFFT (int channel, const float* response)
{
    Channel& ch = channelData[static_cast<size_t> (channel)];
    int offset = 0;
    for (int p = 0; p < preparedPartitions; ++p)
    {
        const int half = partitionLength (p);
        const int count = std::max (0, std::min (half, processedLength - offset));
        zplfSetZero (scratchA, 2 * half);
        copyFloats (scratchA, response + offset, count);
        zplfFFT (ffts[static_cast<size_t> (levelOf (p))], ch.Hp[p], scratchA);
        offset += half;
    }
}

// Twice the fall from -5 dB to -35 dB, with the decay points moved by the stretch of
// the part they fall in.
void CConvolver::ApplyDecayTime()
{
    const int uE = static_cast<int> (earlyStretch * static_cast<float> (split) + 0.5f);
    const int uL = static_cast<int> (static_cast<float> (split) * lateStretch + 0.5f);
    const auto map = [&] (int t)
    {
        const float early = earlyStretch * static_cast<float> (t);
        const float mapped = static_cast<float> (uE) > early ? early : lateStretch * static_cast<float> (t) + static_cast<float> (uE - uL);
        return static_cast<int> (mapped + 0.5f);
    };
    decayTime = static_cast<float> ((map (time35dB) - map (time5dB)) * 2) / hostRate;
}

void CConvolver::ApplyNormalizationTarget (const WorkSet& work)
{
    double largest = 0.0;
    for (auto* w : work)
    {
        double energy = 0.0;
        for (int i = 0; i < processedLength; ++i)
            energy += static_cast<double> (w[i]) * w[i];
        largest = std::max (largest, energy);
    }
    targetGain = largest > 0.001 ? static_cast<float> (std::min (std::sqrt (0.5 / largest), 2.0)) : 1.0f;
    gainRampPending = true;
}
