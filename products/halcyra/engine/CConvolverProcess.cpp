#include "CConvolver.h"

#include <core/dsp/Silence.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
    constexpr int kInverseOffset = 32768;

    // Top periods multiplied together: as many as keep a batch's accumulators (and
    // the input spectra it slides over) within about 128 KB, the second-level cache.
    constexpr int kBatchFloats = 32768;
    constexpr int kMaxBatchPeriods = 8;

    void freeFloats (float*& p)
    {
        zplfFree (p);
        p = nullptr;
    }

    template <typename T>
    void freeTable (T*& p)
    {
        zplAllocator::free (p);
        p = nullptr;
    }
}

// ---------------------------------------------------------------------------------
// Buffers

void CConvolver::FreeBlockSizeBuffers()
{
    for (auto& ch : channelData)
    {
        if (ch.inRing != nullptr)
            CRingBuffer<float>::DestroyInstance (ch.inRing);
        if (ch.dryRing != nullptr)
            CRingBuffer<float>::DestroyInstance (ch.dryRing);
        if (ch.outRing != nullptr)
            CRingBuffer<float>::DestroyInstance (ch.outRing);
        freeFloats (ch.outAccumulator);
        freeFloats (ch.held);
        ch.heldCapacity = 0;
        ch.leftover = 0;
    }
}

int CConvolver::AllocBlockSizeBuffers (int newBlockSize, float processingRate)
{
    FreeBlockSizeBuffers();
    const int m = std::min (8 * newBlockSize, 16384);
    const float ratio = hostRate / processingRate;
    const int h = static_cast<int> (ratio + 0.5f);
    const auto ringSize = static_cast<unsigned> (0.3f * hostRate + 1.0f + 2.0f * static_cast<float> (std::max (m, 16384)));
    // The dry signal is read h x (B + lead) + frames + 1 samples behind the newest one.
    const auto dryReach = static_cast<unsigned> (h * (newBlockSize + kOutputLeadResampled) + ehalcyraIf::kMaxFrames + 2);
    // The output converter can give one input sample's worth beyond a block.
    const int heldCapacity = 2 * static_cast<int> (std::ceil (ratio)) + 16;
    try
    {
        for (auto& ch : channelData)
        {
            CRingBuffer<float>::CreateInstance (ch.inRing, ringSize);
            CRingBuffer<float>::CreateInstance (ch.dryRing, std::max (ringSize, dryReach));
            CRingBuffer<float>::CreateInstance (ch.outRing, static_cast<unsigned> (2 * std::max (m, 16384) + kOutputLeadResampled));
            ch.outAccumulator = zplfMalloc (4 * m);
            ch.held = zplfMalloc (heldCapacity);
            if (ch.outAccumulator == nullptr || ch.held == nullptr)
                throw std::bad_alloc();
            zplfSetZero (ch.outAccumulator, 4 * m);
            ch.accumulatorUsed = 0;
            ch.heldCapacity = heldCapacity;
        }
    }
    catch (const std::bad_alloc&)
    {
        FreeBlockSizeBuffers();
        return kMemError;
    }
    return kNoError;
}

void CConvolver::FreeIRBlockBuffers()
{
    for (auto& ch : channelData)
    {
        freeFloats (ch.H);
        freeFloats (ch.X);
        freeTable (ch.Hp);
        freeTable (ch.Xp);
        freeTable (ch.Xzero);
        freeFloats (ch.topSlots);
        ch.liveSlots = 0;
    }
    for (auto*& fft : ffts)
        if (fft != nullptr)
            zplfFFTDestroyInstance (fft);
    ffts.clear();
    partitionSizes.clear();
    partitionCount = spectrumSize = spectrumStorage = 0;
    activePartitions = 0;
    slotSize = 0;
    batchPeriods = 1;
}

// Partitions of 4 KB and more lie a multiple of 4 KB apart end to end, so the same bin
// of every partition would fall into the same set of the first-level cache, which holds
// only a dozen lines of one set: the far partitions' multiply-accumulate, which reads that
// bin of dozens of spectra in turn, would miss it on every read. A cache line after each
// such partition puts the next one into the next set.
int CConvolver::spectrumGap (int size) { return size >= 1024 ? 16 : 0; }

void CConvolver::pointSpectra (Channel& ch)
{
    // Nothing is known of the spectra until Reset clears them.
    std::memset (ch.Xzero, 0, static_cast<size_t> (partitionCount));
    int offset = 0;
    for (int p = 0; p < partitionCount; ++p)
    {
        ch.Hp[p] = ch.H + offset;
        ch.Xp[p] = ch.X + offset;
        const int size = partitionSizes[static_cast<size_t> (p)];
        offset += size + spectrumGap (size);
    }
}

int CConvolver::AllocIRBlockBuffers (int length)
{
    // Pairs of equal partitions, each pair twice as long as the one before, up to M.
    std::vector<int32_t> sizes;
    int sum = 0, levels = 1, prepared = 0;
    try
    {
        int size = 2 * blockSize;
        for (int p = 0;; ++p)
        {
            if (p > 0)
            {
                const int previous = sizes.back();
                size = (p % 2 == 0 && previous < 2 * maxPartition) ? 2 * previous : previous;
                if (size > previous)
                    ++levels;
            }
            if (sum / 2 < length)
                ++prepared;
            sizes.push_back (size);
            sum += size;
            if (sum >= 3 * length)
                break;
        }
    }
    catch (const std::bad_alloc&)
    {
        FreeIRBlockBuffers();
        return kMemError;
    }

    // The same layout as the last preparation's (a new Size or Damping on the same
    // response): its buffers are used again rather than allocated anew. Reset clears
    // the input spectra; every response spectrum in use is written by the preparation.
    const bool reuse = sizes == partitionSizes && levels == levelCount && ! channelData.empty()
                    && std::all_of (channelData.begin(), channelData.end(), [] (const Channel& ch) { return ch.H != nullptr; });
    preparedPartitions = prepared;
    if (reuse)
    {
        activePartitions = 0;
        for (auto& ch : channelData)
        {
            zplfSetZero (ch.topSlots, 2 * batchPeriods * slotSize);
            ch.liveSlots = 0;
            pointSpectra (ch);
        }
        return kNoError;
    }

    FreeIRBlockBuffers();
    preparedPartitions = prepared;
    try
    {
        partitionSizes = std::move (sizes);
        partitionCount = static_cast<int32_t> (partitionSizes.size());
        spectrumSize = sum;
        spectrumStorage = 0;
        for (int size : partitionSizes)
            spectrumStorage += size + spectrumGap (size);
        levelCount = levels;
        slotSize = partitionSizes.back();
        batchPeriods = std::clamp (kBatchFloats / slotSize, 1, kMaxBatchPeriods);

        for (auto& ch : channelData)
        {
            ch.H = zplfCalloc (spectrumStorage);
            ch.X = zplfCalloc (spectrumStorage);
            ch.Hp = static_cast<float**> (zplAllocator::malloc (sizeof (float*) * static_cast<size_t> (partitionCount), 8));
            ch.Xp = static_cast<float**> (zplAllocator::malloc (sizeof (float*) * static_cast<size_t> (partitionCount), 8));
            ch.Xzero = static_cast<uint8_t*> (zplAllocator::malloc (static_cast<size_t> (partitionCount), 8));
            ch.topSlots = zplfCalloc (2 * batchPeriods * slotSize);
            ch.liveSlots = 0;
            if (ch.H == nullptr || ch.X == nullptr || ch.Hp == nullptr || ch.Xp == nullptr || ch.Xzero == nullptr || ch.topSlots == nullptr)
                throw std::bad_alloc();
            pointSpectra (ch);
        }
        ffts.assign (static_cast<size_t> (levelCount), nullptr);
        for (int j = 0; j < levelCount; ++j)
            if (zplfFFTCreateInstance (ffts[static_cast<size_t> (j)], 2 * blockSize << j, 1, 0) != 0)
                throw std::bad_alloc();
    }
    catch (const std::bad_alloc&)
    {
        FreeIRBlockBuffers();
        return kMemError;
    }
    return kNoError;
}

int CConvolver::ApplyBlockSize (int requested)
{
    state.fetch_and (~kReady);
    Reset();
    const int b = nextPowerOfTwo (std::max (1, requested));
    maxPartition = std::min (8 * b, 16384);
    blockSize = b;
    if (AllocBlockSizeBuffers (b, requestedRate) != 0)
        return kMemError;
    if (AllocIRBlockBuffers (loadedLength) != 0)
    {
        FreeBlockSizeBuffers();
        return kMemError;
    }
    Reset();
    setOutputLead (requestedRate != hostRate);
    return kNoError;
}

void CConvolver::setOutputLead (bool resample)
{
    for (auto& ch : channelData)
        if (ch.outRing != nullptr)
            ch.outRing->writePos = (ch.outRing->readPos + blockSize + (resample ? kOutputLeadResampled : 0)) & ch.outRing->mask;
}

int CConvolver::Reset()
{
    for (auto& ch : channelData)
    {
        if (ch.inRing != nullptr)
        {
            ch.inRing->Clear();
            ch.dryRing->Clear();
            ch.outRing->Clear();
            zplfSetZero (ch.outAccumulator, 4 * maxPartition);
            ch.accumulatorUsed = 0;
        }
        ch.leftover = 0;
        if (ch.X != nullptr)
        {
            zplfSetZero (ch.X, spectrumStorage);
            std::memset (ch.Xzero, 1, static_cast<size_t> (partitionCount));
        }
        if (ch.topSlots != nullptr)
            zplfSetZero (ch.topSlots, 2 * batchPeriods * slotSize);
        ch.liveSlots = 0;
    }
    setOutputLead (resampling);
    blockCounter = 1;
    topPeriod = 0;
    return kNoError;
}

// ---------------------------------------------------------------------------------
// Audio

int CConvolver::levelOf (int p) const { return std::min (p / 2, levelCount - 1); }

int CConvolver::Process (const float** in, float** out, int frames)
{
    bool tookOver = false;
    const bool entered = enterProcess (tookOver);
    if (tookOver)
    {
        activePartitions = preparedPartitions;
        preparedPartitions = 0;
        resampling = activeRate != hostRate;
    }

    if (in == nullptr || out == nullptr || frames > kMaxFrames || frames <= 0)
    {
        if (entered)
            leaveProcess();
        return frames <= 0 && in != nullptr && out != nullptr ? kNoError : kInvalidArgument;
    }

    if (! entered || (state.load() & kReady) == 0)
    {
        for (int c = 0; c < channels; ++c)
            if (out[c] != nullptr)
                zplfSetZero (out[c], frames);
        if (entered)
            leaveProcess();
        return kNotPossible;
    }

    if (normalize && gainRampPending)
    {
        const float g = gain, target = targetGain;
        if (g < target - 0.01f)
            gain = 0.9f * g + 0.1f * target;
        else
        {
            gain = target;
            gainRampPending = false;
        }
    }

    const bool mono = monoInput;
    const int passes = (irChannels == 1 && mono) ? 1 : channels;
    const int B = blockSize;

    // Input: dry rings at the host rate, input rings at the processing rate.
    for (int i = 0; i < passes; ++i)
    {
        Channel& ch = channelData[static_cast<size_t> (i)];
        // The pass reads every input when mono, and feeds every channel's dry ring when it
        // serves them all.
        const int fedEnd = passes == 1 ? channels : i + 1;
        bool zeros = true;
        for (int c = mono ? 0 : i; c < (mono ? channels : i + 1) && zeros; ++c)
            zeros = brivane::bitsClear (in[c], frames);
        for (int c = i; c < fedEnd; ++c)
            channelData[static_cast<size_t> (c)].zerosIn = zeros;
        // Zeros in leave rings of zeros as they are: only the positions move.
        if (zeros)
        {
            for (int c = i; c < fedEnd; ++c)
                channelData[static_cast<size_t> (c)].dryRing->PutZeros (frames);
            if (! resampling)
            {
                ch.inRing->PutZeros (frames);
                continue;
            }
            zplfSetZero (scratchA, frames);
            const int d = Resample (ch.inConverter, scratchA, scratchA, 1, frames, hostRate, activeRate);
            ch.inRing->Put (scratchA, d);
            continue;
        }

        if (mono)
        {
            std::memcpy (scratchA, in[0], static_cast<size_t> (frames) * sizeof (float));
            for (int c = 1; c < channels; ++c)
                zplfRealAdd_I (scratchA, in[c], frames);
            zplfRealMulC_I (scratchA, 1.0f / static_cast<float> (channels), frames);
        }
        else
            std::memcpy (scratchA, in[i], static_cast<size_t> (frames) * sizeof (float));

        ch.dryRing->Put (scratchA, frames);
        // Every channel keeps its dry signal, also when one pass serves them all.
        if (passes == 1)
            for (int c = 1; c < channels; ++c)
                channelData[static_cast<size_t> (c)].dryRing->Put (scratchA, frames);

        int d = frames;
        if (resampling)
            d = Resample (ch.inConverter, scratchA, scratchA, 1, frames, hostRate, activeRate);
        ch.inRing->Put (scratchA, d);
    }

    // Blocks.
    int blocks = 0;
    const int delay = static_cast<int> (preDelayMs * 0.001f * activeRate + 0.5f);
    while (channelData[0].inRing->Available() >= B)
    {
        const int P = activePartitions;
        const int top = P > 0 ? levelOf (P - 1) : 0;
        const int c = blockCounter;
        int due = top;
        while (due > 0 && c % (1 << due) != 0)
            --due;
        const int segment = B << due;

        const int span = P > 0 ? 2 * partitionSizes[static_cast<size_t> (P - 1)] : 2 * B;
        for (int j = 0; j < passes; ++j)
        {
            Channel& ch = channelData[static_cast<size_t> (j)];
            // A new span (another layout taking over) starts with all of it counted.
            if (ch.accumulatorSpan != span)
                ch.accumulatorSpan = ch.accumulatorUsed = span;

            // A segment within the ring's zeros is neither copied nor scanned.
            const int from = ch.inRing->readPos + B - delay - segment;
            const bool silent = ch.inRing->HoldsZeros (from, segment);
            if (! silent)
                ch.inRing->CopyFrom (from, scratchA, segment);
            ch.inRing->Skip (B);
            if (P > 0)
            {
                convProcessCore (ch, due, silent);
                rotateSpectra (ch, due);
            }
            // Nothing used: the block's floats are zeros (every bit clear, as cleared).
            if (ch.accumulatorUsed == 0)
                ch.outRing->PutZeros (B);
            else
                ch.outRing->Put (ch.outAccumulator, B);

            // The span moves on by a block; beyond what was used it holds zeros already.
            const int used = ch.accumulatorUsed;
            const int kept = std::max (0, used - B);
            if (kept > 0)
                std::memmove (ch.outAccumulator, ch.outAccumulator + B, static_cast<size_t> (kept) * sizeof (float));
            zplfSetZero (ch.outAccumulator + kept, used - kept);
            ch.accumulatorUsed = kept;
        }
        blockCounter = (blockCounter % (1 << (levelCount - 1))) + 1;
        if (P > 0 && due == top)
            topPeriod = (topPeriod + 1) % (2 * batchPeriods);
        ++blocks;
    }

    // One pass serves every channel.
    if (passes < channels && blocks > 0)
    {
        CRingBuffer<float>& first = *channelData[0].outRing;
        const int n = blocks * B;
        const bool zeros = first.HoldsZeros (first.writePos - n, n);
        if (! zeros)
            first.CopyFrom (first.writePos - n, scratchA, n);
        for (int c = 1; c < channels; ++c)
        {
            if (zeros)
                channelData[static_cast<size_t> (c)].outRing->PutZeros (n);
            else
                channelData[static_cast<size_t> (c)].outRing->Put (scratchA, n);
        }
    }

    // Output.
    const int h = static_cast<int> (hostRate / activeRate + 0.5f);
    const int dryDelay = h * (h == 1 ? B : B + kOutputLeadResampled);
    const float mix = wetMix, g = gain;
    const bool dryOnlyNow = dryOnly;
    // What zeros of wet and dry give: zeros in, the mix itself.
    const float mixedZero = dryOnlyNow ? 0.0f : 0.0f * (mix * g) + 0.0f * (1.0f - mix);
    const bool zeroOut = brivane::bitsClear (mixedZero);
    for (int j = 0; j < channels; ++j)
    {
        Channel& ch = channelData[static_cast<size_t> (j)];
        const int dryFrom = ch.dryRing->writePos - (dryDelay + frames + 1);
        const bool wetZeros = ! resampling && ch.outRing->HoldsZeros (ch.outRing->readPos, frames);
        if (zeroOut && ch.dryRing->HoldsZeros (dryFrom, frames) && (wetZeros || dryOnlyNow))
        {
            if (wetZeros)
                ch.outRing->Discard (frames);
            else
                readWet (ch, scratchA, frames);
            // Zeros in place are the output already.
            if (! (ch.zerosIn && out[j] == in[j]))
                zplfSetZero (out[j], frames);
            continue;
        }
        float* dry = scratchB;
        ch.dryRing->CopyFrom (dryFrom, dry, frames);
        if (dryOnlyNow)
        {
            std::memcpy (out[j], dry, static_cast<size_t> (frames) * sizeof (float));
            readWet (ch, scratchA, frames);
            continue;
        }
        readWet (ch, scratchA, frames);
        convRealAddInvWeightAndScale (scratchA, dry, out[j], mix, g, frames);
    }

    leaveProcess();
    return kNoError;
}

void CConvolver::readWet (Channel& ch, float* wet, int frames)
{
    if (! resampling)
    {
        ch.outRing->Get (wet, frames);
        return;
    }

    const int lo = ch.leftover;
    const int needed = ResampleGetSamplesNeeded (ch.outConverter, frames - lo, activeRate, hostRate);
    ch.outRing->Get (wet + lo, needed);
    int t = Resample (ch.outConverter, wet + lo, wet + lo, 1, needed, activeRate, hostRate);
    std::memcpy (wet, ch.held, static_cast<size_t> (lo) * sizeof (float));
    t += lo;
    ch.leftover = 0;
    if (t < frames)
    {
        ch.outRing->Get (wet + t, 1);
        t += Resample (ch.outConverter, wet + t, wet + t, 1, 1, activeRate, hostRate);
    }
    if (t > frames)
    {
        ch.leftover = std::min (t - frames, ch.heldCapacity);
        std::memcpy (ch.held, wet + frames, static_cast<size_t> (ch.leftover) * sizeof (float));
    }
    else if (t < frames)
        zplfSetZero (wet + t, frames - t);
}

void CConvolver::convRealAddInvWeightAndScale (float* wet, float* dry, float* out, float mix, float gain, int n)
{
    zplfRealMulC_I (wet, mix * gain, n);
    zplfRealMulC_I (dry, 1.0f - mix, n);
    std::memcpy (out, wet, static_cast<size_t> (n) * sizeof (float));
    zplfRealAdd_I (out, dry, n);
}

// One pass channel, one block. scratchA holds the newest (B << dueLevel) samples.
// Each level j holds partitions 2j and 2j + 1 of S_j = B << j samples, convolved every
// 2^j blocks; the top level in use holds partitions f .. P - 1 (f = 2 x top), all of
// one size, whose products with spectra already known are spread over the blocks
// before the period's end and summed with the newest one there.
//
// The top level is a uniformly partitioned convolution: at the end of top period t the
// output spectrum is Y_t = sum over i of In_{t-i} x H[f + i], In_s being the input
// spectrum made at the end of period s (X[f + i] holds In_{t-i} during period t).
// Near partitions (i below 2K, K = batchPeriods) are multiplied in the period itself.
// The far ones are multiplied in batches: during periods t0 .. t0 + K - 1 (t0 a
// multiple of K) the blocks work through i = 2K .. n - 1 for the K periods
// t0 + K .. t0 + 2K - 1 at once, each H[f + i] and each input spectrum then read from
// memory once for K periods (all the spectra involved are known by t0). Every period
// has its own accumulator slot, cleared once its output is made.
void CConvolver::convProcessCore (Channel& ch, int dueLevel, bool silentInput)
{
    const int B = blockSize;
    const int P = activePartitions;
    const int top = levelOf (P - 1);
    const int first = 2 * top;
    const int topCount = P - first;
    const int period = 1 << top;
    const int position = (blockCounter - 1) & (period - 1);
    float** X = ch.Xp;
    float** H = ch.Hp;
    const uint8_t* zero = ch.Xzero;
    const int bins = partitionSizes[static_cast<size_t> (first)] / 2;
    const int K = batchPeriods;
    const int t = topPeriod;
    float* current = topSlot (ch, t);
    const uint32_t currentBit = 1u << slotIndex (t);

    // A product with an input spectrum of zeros adds zeros: it is left out.
    const int nearCount = std::min (topCount, 2 * K) - 1;
    for (int i = 1 + position * nearCount / period, end = 1 + (position + 1) * nearCount / period; i < end; ++i)
        if (zero[first + i] == 0)
        {
            zplfCompMac_I (current, X[first + i], H[first + i], bins);
            ch.liveSlots |= currentBit;
        }

    const int farCount = topCount - 2 * K;
    if (farCount > 0)
    {
        const int phase = t % K;
        const int blocks = K * period, b = phase * period + position;
        // Period t0 + K + k takes In_{t0 + K + k - i}, which X[f + i - (K + k - phase)] holds now.
        const int from = 2 * K + b * farCount / blocks, to = 2 * K + (b + 1) * farCount / blocks;
        // Row r of the block reads spectra r .. r + K - 1 from x0 on: only the rows that
        // meet a spectrum other than zeros are multiplied.
        const int x0 = first + from - K + phase - (K - 1);
        int lo = to - from, hi = -1;
        for (int q = 0; q < to - from + K - 1; ++q)
            if (zero[x0 + q] == 0)
            {
                lo = std::min (lo, std::max (0, q - (K - 1)));
                hi = std::min (to - from - 1, q);
            }
        if (hi >= lo)
        {
            float* slots[kMaxBatchPeriods];
            for (int k = 0; k < K; ++k)
            {
                slots[k] = topSlot (ch, t - phase + K + k);
                ch.liveSlots |= 1u << slotIndex (t - phase + K + k);
            }
            zplfCompMacBlock_I (slots, K, X + x0 + lo, H + first + from + lo, hi - lo + 1, bins);
        }
    }

    const int newest = B << dueLevel;
    if (! silentInput)
        zplfSetZero (scratchA + newest, newest);
    for (int j = dueLevel; j >= 0; --j)
    {
        const int s = B << j;
        const int n = 2 * s;
        const float* segment = scratchA + newest - s;
        if (! silentInput && ! brivane::isSilent (segment, s))
        {
            zplfFFT (ffts[static_cast<size_t> (j)], X[2 * j], segment);
            ch.Xzero[2 * j] = 0;
        }
        else if (ch.Xzero[2 * j] == 0)
        {
            zplfSetZero (X[2 * j], n);
            ch.Xzero[2 * j] = 1;
        }

        float* accumulator = current;
        bool live = false;
        if (j == top)
        {
            if (zero[first] == 0)
            {
                zplfCompMac_I (accumulator, X[first], H[first], s);
                ch.liveSlots |= currentBit;
            }
            live = (ch.liveSlots & currentBit) != 0;
        }
        else if (zero[2 * j] == 0 || zero[2 * j + 1] == 0)
        {
            accumulator = scratchB;
            zplfSetZero (accumulator, n);
            for (int p = 2 * j; p <= 2 * j + 1; ++p)
                if (zero[p] == 0)
                    zplfCompMac_I (accumulator, X[p], H[p], s);
            live = true;
        }
        // The inverse of zeros is zeros.
        if (! live)
            continue;

        float* result = scratchA + kInverseOffset;
        zplfIFFT (ffts[static_cast<size_t> (j)], result, accumulator);
        if (j == top)
        {
            zplfSetZero (current, n);
            ch.liveSlots &= ~currentBit;
        }
        zplfRealMulC_I (result, 1.0f / static_cast<float> (n), n);
        zplfRealAdd_I (ch.outAccumulator + s - B, result, n);
        ch.accumulatorUsed = std::max (ch.accumulatorUsed, std::min (ch.accumulatorSpan, s - B + n));
    }
}

void CConvolver::rotateSpectra (Channel& ch, int dueLevel)
{
    const int P = activePartitions;
    const int top = levelOf (P - 1);
    float** X = ch.Xp;
    uint8_t* zero = ch.Xzero;
    for (int j = 0; j <= std::min (dueLevel, top - 1); ++j)
    {
        std::swap (X[2 * j], X[2 * j + 1]);
        std::swap (zero[2 * j], zero[2 * j + 1]);
    }
    if (dueLevel == top)
    {
        const int first = 2 * top;
        float* last = X[P - 1];
        const uint8_t lastZero = zero[P - 1];
        for (int q = P - 1; q > first; --q)
        {
            X[q] = X[q - 1];
            zero[q] = zero[q - 1];
        }
        X[first] = last;
        zero[first] = lastZero;
    }
}
