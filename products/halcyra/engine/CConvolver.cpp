/*
 * Runs the life cycle of a partitioned convolution engine, loads its impulse responses and keeps
 * its settings, filters and envelope. Callers make an instance, give it rate, channels and block
 * size with Initialize, then a response with SetImpulseResponse, which stores a copy at the host
 * rate. Setters that alter the processed response only gather bits in pendingChanges, and
 * GetProcessImpulseResponse refuses while some are set. The atomic word state keeps Process apart
 * from exclusive work: beginExclusive shuts it out and waits for a running block, endExclusive
 * reopens the engine, and enterProcess and leaveProcess bracket each block.
 */
#include "CConvolver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>
#include <thread>

namespace
{
    constexpr int kScratchFloats = 65536;
    constexpr int kConverterFrames = 16384;
    constexpr int kIRZeroCrossings = 7;
    constexpr int kIRConverterFrames = 1024;

    // A NaN fails both comparisons and so counts as out of range.
    bool inRange (float v, float lo, float hi) { return v >= lo && v <= hi; }
}

int ehalcyraIf::CreateInstance (ehalcyraIf*& engine)
{
    // Cleared first, so that a failing return leaves the caller with a null pointer.
    engine = nullptr;
    auto* convolver = new (std::nothrow) CConvolver();
    if (convolver == nullptr)
        return kMemError;
    // A constructor cannot return an error code, so the new object is asked here and deleted if it
    // is not usable.
    if (! convolver->isValid())
    {
        delete convolver;
        return kMemError;
    }
    engine = convolver;
    return kNoError;
}

int ehalcyraIf::DestroyInstance (ehalcyraIf*& engine)
{
    if (engine == nullptr)
        return kInvalidArgument;
    // Nulling the caller's pointer after the delete makes a second call on the same variable
    // return kInvalidArgument instead of deleting twice.
    delete engine;
    engine = nullptr;
    return kNoError;
}

CConvolver::CConvolver()
{
    zplVecLibDispatcher (-1);
    scratchA = zplfMalloc (kScratchFloats);
    scratchB = zplfMalloc (kScratchFloats);
}

CConvolver::~CConvolver()
{
    // No endExclusive follows: kPreparing stays set, so enterProcess keeps refusing while the
    // buffers go.
    beginExclusive();
    DestroyStretchers();
    DestroyAllFilters();
    FreeIRBlockBuffers();
    FreeBlockSizeBuffers();
    FreeLoaded();
    DestroyConverters();
    zplfFree (scratchA);
    zplfFree (scratchB);
}

void CConvolver::DestroyStretchers()
{
    for (auto*& stretcher : stretchers)
        if (stretcher != nullptr)
            CElastiqueMCIf::DestroyInstance (stretcher);
    stretchers.clear();
}

// ---------------------------------------------------------------------------------
// The handshake with Process: one state word, so that "not ready" and "processing"
// can never both be missed by the two threads.

void CConvolver::beginExclusive()
{
    // Clears kReady and sets kPreparing in one exchange. A failed exchange reloads s, so bits the
    // audio thread changed meanwhile are not lost. Once kPreparing is set no new block can start,
    // so the wait below is for one block at most.
    int32_t s = state.load();
    while (! state.compare_exchange_weak (s, (s & ~kReady) | kPreparing))
    {
    }
    // A running Process finishes its block; wait for it without spinning hot.
    while ((state.load() & kProcessing) != 0)
        std::this_thread::sleep_for (std::chrono::microseconds (100));
}

void CConvolver::endExclusive (int32_t setBits)
{
    // Drops kPreparing and adds setBits in the same exchange, so Process cannot find the engine
    // open with those bits still missing.
    int32_t s = state.load();
    while (! state.compare_exchange_weak (s, (s & ~kPreparing) | setBits))
    {
    }
}

bool CConvolver::enterProcess (bool& tookOver)
{
    tookOver = false;
    int32_t s = state.load();
    for (;;)
    {
        // Gives up at once instead of waiting, because the audio thread must not block on a
        // preparation.
        if ((s & (kProcessing | kPreparing)) != 0)
            return false;
        int32_t next = s | kProcessing;
        // kTakeOverPending marks a preparation that Process has yet to adopt. The exchange that
        // claims the block also turns this bit into kReady, so only the call that wins it reports
        // tookOver.
        const bool takeOver = (s & kTakeOverPending) != 0;
        if (takeOver)
            next = (next & ~kTakeOverPending) | kReady;
        // On failure s holds the current bits, and the loop decides everything again from them.
        if (state.compare_exchange_weak (s, next))
        {
            tookOver = takeOver;
            return true;
        }
    }
}

// Ends the wait in beginExclusive. Only a caller that got true from enterProcess may call this, or
// it would clear the mark of a block still running.
void CConvolver::leaveProcess() { state.fetch_and (~kProcessing); }

// ---------------------------------------------------------------------------------

int CConvolver::Initialize (int sampleRate, int numChannels, int maxBlockSize)
{
    if (sampleRate < 1)
        return kInvalidSampleRate;
    if (numChannels <= 0)
        return kInvalidChannelCount;

    // A size below 1 gives 512. The cap comes before the rounding, so that the power of two still
    // fits an int.
    int b = maxBlockSize < 1 ? 512 : nextPowerOfTwo (std::min (maxBlockSize, 1 << 24));
    b = std::min (b, maxPartition);
    maxPartition = std::min (8 * b, 16384);

    // A preparation not yet taken over refers to buffers freed here.
    state.fetch_and (~(kReady | kTakeOverPending));
    irLoaded = false;
    pendingChanges = 0;
    FreeIRBlockBuffers();
    FreeBlockSizeBuffers();
    FreeLoaded();

    // The converters are reached through channelData, so they must go before the vector is cleared
    // or resized below.
    DestroyConverters();
    try
    {
        if (static_cast<int> (channelData.size()) != numChannels)
        {
            channelData.clear();
            channelData.resize (static_cast<size_t> (numChannels));
        }
    }
    catch (const std::bad_alloc&)
    {
        // With channels at 0, SetImpulseResponse refuses with kInvalidArgument until a later
        // Initialize succeeds.
        channelData.clear();
        channels = 0;
        return kMemError;
    }
    channels = numChannels;
    // The three rates start equal, so nothing is resampled until kProcessingRate asks for another
    // rate.
    hostRate = activeRate = requestedRate = static_cast<float> (sampleRate);

    if (AllocBlockSizeBuffers (b, hostRate) != 0)
        return kMemError;
    for (auto& ch : channelData)
    {
        if (ResampleCreateInstance (ch.inConverter, kAudioZeroCrossings, kConverterFrames, 1, 0, 0) != 0
            || ResampleCreateInstance (ch.outConverter, kAudioZeroCrossings, kConverterFrames, 1, 0, 0) != 0)
        {
            FreeBlockSizeBuffers();
            return kMemError;
        }
    }
    blockSize = requestedBlockSize = b;
    resampling = false;
    Reset();
    return kNoError;
}

void CConvolver::DestroyConverters()
{
    for (auto& ch : channelData)
    {
        if (ch.inConverter != nullptr)
            ResampleDestroyInstance (ch.inConverter);
        if (ch.outConverter != nullptr)
            ResampleDestroyInstance (ch.outConverter);
    }
}

void CConvolver::FreeLoaded()
{
    for (auto& ch : channelData)
    {
        zplfFree (ch.loaded);
        // Nulled so that a later call cannot free the same buffer again.
        ch.loaded = nullptr;
    }
    loadedCapacity = 0;
}

void CConvolver::DestroyAllFilters()
{
    for (auto& part : filters)
        for (auto*& f : part)
            if (f != nullptr)
                ehalcyra::CEqIf::DestroyInstance (f);
}

int CConvolver::SetImpulseResponse (const float** ir, int length, int irChannelCount, int irSampleRate)
{
    // The arguments are all checked before beginExclusive, so a refused call leaves the current
    // response and settings untouched. The channel count must match the engine's, except that a
    // single channel is accepted for any engine.
    if (ir == nullptr || channels <= 0 || length <= 0)
        return kInvalidArgument;
    if (irChannelCount != channels && irChannelCount != 1)
        return kInvalidArgument;
    for (int c = 0; c < irChannelCount; ++c)
        if (ir[c] == nullptr)
            return kInvalidArgument;
    if (irSampleRate <= 0)
        return kInvalidSampleRate;
    // The rate converter's buffers hold conversions up to this ratio, as for id 109.
    const float irRate = static_cast<float> (irSampleRate);
    if (irRate / hostRate > kMaxRateRatio || hostRate / irRate > kMaxRateRatio)
        return kInvalidSampleRate;

    // Process keeps out while the response and the settings a load resets change: a
    // block running on the audio thread finishes first.
    beginExclusive();
    // Reopens the engine on each return path below, the failing ones included. Passing 0 means
    // that kReady is not set again here.
    struct Leave
    {
        CConvolver& engine;
        ~Leave() { engine.endExclusive (0); }
    } leave { *this };

    // Lowered before the old buffers go, so a failed allocation leaves the engine with no response
    // rather than half of one.
    irLoaded = false;
    trimOff = true;
    preDelayMs = 0.0f;
    reverse = splitMirrored = false;
    earlyStretch = lateStretch = earlyPitch = latePitch = 1.0f;
    crossfadeTime = 0.05f;
    // CreateFilter makes a filter for the channel count of its time, which this load may change.
    // Callers have to create their filters again after each load; earlier handles are no longer
    // valid.
    DestroyAllFilters();
    FreeLoaded();

    const bool convert = static_cast<float> (irSampleRate) != hostRate;
    // The 1 covers the fraction lost in the cast: 44100 samples at 44100 Hz for a 48000 Hz host
    // give 48001.
    const int n = convert ? static_cast<int> (hostRate * static_cast<float> (length) / static_cast<float> (irSampleRate) + 1.0f) : length;
    const int f = std::max (blockSize, 16384);
    // Whole units of f, one more than n fills, so there is room to spare even when n is an exact
    // multiple. With f at 16384, 48001 samples give 16384 * (2 + 1) = 49152.
    const int capacity = f * ((n / f) + 1);

    for (int c = 0; c < irChannelCount; ++c)
    {
        channelData[static_cast<size_t> (c)].loaded = zplfCalloc (capacity);
        if (channelData[static_cast<size_t> (c)].loaded == nullptr)
        {
            FreeLoaded();
            return kMemError;
        }
    }
    loadedCapacity = capacity;

    int produced = length;
    if (convert)
    {
        CResampleBase* converter = nullptr;
        if (ResampleCreateInstance (converter, kIRZeroCrossings, kIRConverterFrames, 1, 0, 0) != 0)
        {
            FreeLoaded();
            return kMemError;
        }
        // Its own buffer: the scratch buffers belong to Process.
        float* const buffer = zplfMalloc (static_cast<int> (kIRConverterFrames * std::ceil (hostRate / static_cast<float> (irSampleRate)) + 64));
        // The buffer takes one chunk before and after conversion. From 44100 to 48000 the ratio
        // rounds up to 2, giving 1024 * 2 + 64 = 2112 floats; converting down it rounds up to 1,
        // so the 1024 input samples still fit.
        if (buffer == nullptr)
        {
            ResampleDestroyInstance (converter);
            FreeLoaded();
            return kMemError;
        }
        for (int c = 0; c < irChannelCount; ++c)
        {
            float* dst = channelData[static_cast<size_t> (c)].loaded;
            // Counted afresh for each channel. All channels are fed the same chunk lengths, so the
            // last count serves as the common length afterwards.
            produced = 0;
            for (int done = 0; done < length;)
            {
                const int chunk = std::min (kIRConverterFrames, length - done);
                // The conversion works in place, so the caller's const samples are copied first.
                std::memcpy (buffer, ir[c] + done, static_cast<size_t> (chunk) * sizeof (float));
                const int got = Resample (converter, buffer, buffer, 1, chunk, static_cast<float> (irSampleRate), hostRate);
                // Cuts the output at the end of dst, which holds capacity floats.
                const int keep = std::min (got, capacity - produced);
                std::memcpy (dst + produced, buffer, static_cast<size_t> (keep) * sizeof (float));
                produced += keep;
                done += chunk;
            }
            // The converter holds its look-ahead back: push the tail out with silence.
            const int expected = std::min (capacity, static_cast<int> (static_cast<double> (length) * hostRate / irSampleRate + 0.5));
            // The limit of 8 rounds ends the loop even if the converter returns nothing. For 44100
            // samples taken from 44100 to 48000 Hz the target is 48000, and what a round yields
            // beyond it is dropped.
            for (int round = 0; produced < expected && round < 8; ++round)
            {
                zplfSetZero (buffer, kIRConverterFrames);
                const int got = Resample (converter, buffer, buffer, 1, kIRConverterFrames, static_cast<float> (irSampleRate), hostRate);
                const int keep = std::min (got, expected - produced);
                std::memcpy (dst + produced, buffer, static_cast<size_t> (keep) * sizeof (float));
                produced += keep;
            }
            // One converter serves the channels in turn; without the reset the next would begin
            // with this one's history.
            ResampleReset (converter);
        }
        zplfFree (buffer);
        ResampleDestroyInstance (converter);
    }
    else
    {
        for (int c = 0; c < irChannelCount; ++c)
            std::memcpy (channelData[static_cast<size_t> (c)].loaded, ir[c], static_cast<size_t> (length) * sizeof (float));
    }
    loadedLength = workLength = produced;

    // Stretchers are made by the first preparation that needs them, one per piece of
    // the response.
    DestroyStretchers();

    pendingChanges = kPendingAll;
    irChannels = irChannelCount;
    // Raised last, once buffers, lengths and channel count agree.
    irLoaded = true;
    return kNoError;
}

int CConvolver::GetProcessImpulseResponse (float** out, int* length, int* channelCount)
{
    // Read once, so that the bits tested below belong to the same moment.
    const int32_t s = state.load();
    if (! irLoaded || (s & kReady) == 0 || (s & kTakeOverPending) != 0 || pendingChanges != 0)
        return kNotPossible;
    // A null out serves as a size query: the length and channel count are written although the
    // result is kInvalidArgument.
    if (out == nullptr)
    {
        if (length != nullptr)
            *length = processedLength;
        if (channelCount != nullptr)
            *channelCount = irChannels;
        return kInvalidArgument;
    }

    // Its own transforms and buffers: Process may be using the engine's meanwhile.
    std::vector<zplfFFTInstance*> transforms (static_cast<size_t> (levelCount), nullptr);
    float* spectrum = zplfMalloc (2 * maxPartition);
    float* time = zplfMalloc (2 * maxPartition);
    int result = (spectrum != nullptr && time != nullptr) ? kNoError : kMemError;
    // One transform per partition level, each twice the size of the one before: with blocks of 512
    // they are 1024, 2048, 4096 and so on.
    for (int j = 0; j < levelCount && result == kNoError; ++j)
        if (zplfFFTCreateInstance (transforms[static_cast<size_t> (j)], 2 * blockSize << j, 1, 0) != 0)
            result = kMemError;

    for (int c = 0; c < irChannels && result == kNoError; ++c)
    {
        const Channel& ch = channelData[static_cast<size_t> (c)];
        // A null entry skips that channel. The others need room for processedLength floats.
        if (out[c] == nullptr)
            continue;
        int offset = 0;
        for (int p = 0; p < activePartitions && offset < processedLength; ++p)
        {
            const int n = partitionSizes[static_cast<size_t> (p)];
            std::memcpy (spectrum, ch.Hp[p], static_cast<size_t> (n) * sizeof (float));
            zplfIFFT (transforms[static_cast<size_t> (levelOf (p))], time, spectrum);
            // A partition with a transform of n points carries n / 2 samples of the response, so
            // 1024 points give 512. The last partition is cut at processedLength.
            const int count = std::min (n / 2, processedLength - offset);
            // The inverse transform does not scale its result, hence the division by n.
            for (int i = 0; i < count; ++i)
                out[c][offset + i] = time[i] / static_cast<float> (n);
            offset += n / 2;
        }
    }
    // Also reached after a failure, when later entries may still be null.
    for (auto*& t : transforms)
        if (t != nullptr)
            zplfFFTDestroyInstance (t);
    zplfFree (spectrum);
    zplfFree (time);
    if (result != kNoError)
        return result;
    if (length != nullptr)
        *length = processedLength;
    if (channelCount != nullptr)
        *channelCount = irChannels;
    return kNoError;
}

// Stores a setting by id. Those that need the response worked out again set bits in
// pendingChanges; the rest, such as wet mix and pre-delay, only change their member. Some
// out-of-range values are clamped, some ignored with kNoError and some refused, depending on the
// id.
int CConvolver::SetParameter (int id, float v)
{
    switch (id)
    {
        case kSplit:
            if (v > 1.0f || v < 0.0f)
                return kNoError;
            // Turns a fraction of the processed length into a sample count at the host rate. With
            // 24000 processed samples at 24000 Hz and a 48000 Hz host, 0.25 gives 6000 samples, or
            // 12000 at the host rate.
            split = static_cast<int32_t> (static_cast<float> (processedLength) * v / activeRate * hostRate + 0.5f);
            pendingChanges |= kPendingParameters;
            return kNoError;
        case kWetMix:
            wetMix = std::clamp (v, 0.0f, 1.0f);
            return kNoError;
        case kPreDelay:
            preDelayMs = std::clamp (v, 0.0f, 300.0f);
            return kNoError;
        case kNormalize:
            if (v > 0.5f)
            {
                normalize = true;
                gainRampPending = true;
            }
            else
            {
                normalize = false;
                gain = 1.0f;
            }
            return kNoError;
        case kReverse:
        {
            const bool wanted = v > 0.5f;
            if (wanted != reverse || v == 0.5f)
                pendingChanges |= kPendingParameters;
            reverse = wanted;
            return kNoError;
        }
        case kTrimThreshold:
            if (v <= -96.0f && trimOff)
                return kNoError;
            // Decibels to linear amplitude: -60 gives 0.001. At -96 and below the threshold
            // becomes 0.
            onsetThreshold = endThreshold = v <= -96.0f ? 0.0f : std::pow (10.0f, v / 20.0f);
            trimOff = v <= -96.0f;
            pendingChanges |= kPendingAnalysis | kPendingParameters;
            return kNoError;
        case kDryOnly:
            dryOnly = v > 0.5f;
            return kNoError;
        case kBlockSize:
            // The engine needs at least one sample per block.
            if (v > 16384.0f || ! (v >= 1.0f))
                return kInvalidArgument;
            // The negated test above also refuses NaN, whose cast to an integer would be
            // undefined. A fraction is dropped, so 512.7 asks for 512.
            requestedBlockSize = static_cast<int32_t> (v);
            if (requestedBlockSize != blockSize)
                pendingChanges |= kPendingParameters;
            return kNoError;
        case kProcessingRate:
            // Above 0 and within what the rate converters' history can hold.
            if (! (v > 0.0f) || v > hostRate || hostRate / v > kMaxRateRatio)
                return kInvalidArgument;
            // Only the request is stored. GetParameter goes on returning activeRate, just as it
            // returns blockSize and not the requested block size.
            requestedRate = v;
            if (v != activeRate)
                pendingChanges |= kPendingParameters;
            return kNoError;
        case kMonoInput:
            monoInput = v > 0.5f;
            return kNoError;
        case kCrossfadeTime:
            if (v > 1.0f || v < 0.0f)
                return kNoError;
            crossfadeTime = v;
            pendingChanges |= kPendingParameters;
            return kNoError;
        default:
            return kInvalidArgument;
    }
}

float CConvolver::GetParameter (int id)
{
    switch (id)
    {
        // One block, in seconds: 512 samples at 48000 Hz are about 0.0107.
        case kLatency: return static_cast<float> (blockSize) / activeRate;
        // Each length is divided by the rate it is counted at: the loaded response by the host
        // rate, the processed one by the processing rate.
        case kLoadedDuration: return static_cast<float> (loadedLength) / hostRate;
        case kProcessedDuration: return static_cast<float> (processedLength) / activeRate;
        case kDecayTime: return decayTime;
        case kProcessedLength:
        case kProcessedLengthToo: return static_cast<float> (processedLength);
        case kEarlyStretch: return earlyStretch;
        case kEarlyPitch: return earlyPitch;
        case kLateStretch: return lateStretch;
        case kLatePitch: return latePitch;
        case kIRChannels: return static_cast<float> (irChannels);
        case kSplit:
            // Without a processed response the division below would be by zero.
            if (processedLength == 0)
                return 0.0f;
            return static_cast<float> (split) * earlyStretch * activeRate / hostRate / static_cast<float> (processedLength);
        case kWetMix: return wetMix;
        case kPreDelay: return preDelayMs;
        case kNormalize: return normalize ? 1.0f : 0.0f;
        case kReverse: return reverse ? 1.0f : 0.0f;
        // The limit is -96 dB as a linear value. Testing it first also keeps a threshold of 0 away
        // from the logarithm.
        case kTrimThreshold: return endThreshold <= 1.5848931e-5f ? -96.0f : 20.0f * std::log10 (endThreshold);
        case kDryOnly: return dryOnly ? 1.0f : 0.0f;
        case kBlockSize: return static_cast<float> (blockSize);
        case kProcessingRate: return activeRate;
        case kMonoInput: return monoInput ? 1.0f : 0.0f;
        case kCrossfadeTime: return crossfadeTime;
        default:
            // Reserved ids read as 0 and unknown ones as -1000, since the float result has no room
            // for a separate error code.
            return (id >= kReserved1 && id <= kReserved4) ? 0.0f : -1000.0f;
    }
}

int CConvolver::SetStretchnPitch (float stretch, float pitch, _IRPart_ part)
{
    // Both values are checked before either is stored, so a refused call changes nothing.
    if (! inRange (stretch, 0.5f, 1.5f) || ! inRange (pitch, 0.5f, 1.5f))
        return kInvalidArgument;
    if (part == kLatePart)
    {
        lateStretch = stretch;
        latePitch = pitch;
        pendingChanges |= kPendingLate;
    }
    else
    {
        earlyStretch = stretch;
        earlyPitch = pitch;
        pendingChanges |= kPendingEarly;
    }
    return kNoError;
}

int CConvolver::CreateFilter (void** handle, _FilterTypes_ type, _IRPart_ part)
{
    if (handle == nullptr)
        return kInvalidArgument;
    auto& slots = filters[part == kEarlyPart ? 0 : 1];
    // A null entry is a free slot; when none is left, the part takes no more filters until one is
    // destroyed.
    auto* slot = std::find (std::begin (slots), std::end (slots), nullptr);
    if (slot == std::end (slots))
        return kNotPossible;
    if (type < kLowPass || type > kHighShelf)
        return kInvalidArgument;
    // Indexed by type, so the order here must follow _FilterTypes_ from kLowPass to kHighShelf.
    static constexpr ehalcyra::CEqIf::_EQ_Modes modes[] = { ehalcyra::CEqIf::kLowPass, ehalcyra::CEqIf::kHighPass, ehalcyra::CEqIf::kBandPass,
                                                   ehalcyra::CEqIf::kPeak, ehalcyra::CEqIf::kLowShelf, ehalcyra::CEqIf::kHighShelf };
    // A filter may be created before a response is loaded, when irChannels can be 0; it then gets
    // one channel. Creating it sets no pending bit, while SetFilterParameter does.
    if (ehalcyra::CEqIf::CreateInstance (*slot, static_cast<int> (hostRate), std::max (1, irChannels), modes[type]) != 0)
        return kMemError;
    *handle = *slot;
    return kNoError;
}

namespace
{
    // The part (0 early, 1 late) and slot holding handle, or part -1.
    template <typename Slots>
    std::pair<int, int> findFilter (Slots& filters, const void* handle)
    {
        // Free slots are null too, so a null handle would otherwise match the first of them.
        if (handle != nullptr)
            for (int part = 0; part < 2; ++part)
                for (int i = 0; i < 10; ++i)
                    if (filters[part][i] == handle)
                        return { part, i };
        return { -1, -1 };
    }
}

int CConvolver::DestroyFilter (void** handle)
{
    if (handle == nullptr)
        return kInvalidArgument;
    const auto [part, slot] = findFilter (filters, *handle);
    // A handle that is not found destroys nothing, yet it is nulled and the call returns kNoError.
    if (part >= 0)
    {
        ehalcyra::CEqIf::DestroyInstance (filters[part][slot]);
        pendingChanges |= part == 0 ? kPendingEarly : kPendingLate;
    }
    *handle = nullptr;
    return kNoError;
}

int CConvolver::SetFilterParameter (void* handle, float frequencyHz, float gainDb, float q)
{
    const auto [part, slot] = findFilter (filters, handle);
    if (part < 0)
        return kInvalidArgument;
    filters[part][slot]->SetFilterParameter (frequencyHz, gainDb, q);
    // Only the part that holds the filter is marked, so the other part's bit stays as it was.
    pendingChanges |= part == 0 ? kPendingEarly : kPendingLate;
    return kNoError;
}

int CConvolver::GetFilterParameter (void* handle, float* frequencyHz, float* gainDb, float* q)
{
    const auto [part, slot] = findFilter (filters, handle);
    if (part < 0)
        return kInvalidArgument;
    return filters[part][slot]->GetFilterParameter (frequencyHz, gainDb, q);
}

int CConvolver::SetEnvelope (_EnvelopePoint_** points, int count)
{
    if (count <= 1 || points == nullptr)
        return kInvalidArgument;
    // Checked before the old envelope is cleared, so a refused call leaves it in place.
    for (int i = 0; i < count; ++i)
        if (points[i] == nullptr)
            return kInvalidArgument;

    envelope.clear();
    for (int i = 0; i < count; ++i)
        envelope.push_back (*points[i]);
    const auto n = envelope.size();
    // Sorts by position through swaps: each slot i trades with a later, smaller point until none
    // is left. From 0.5, 0.2, 0.1 the first slot takes 0.2, then 0.1, and the second slot then
    // swaps 0.5 for 0.2.
    for (size_t i = 0; i < n; ++i)
        for (;;)
        {
            size_t j = i + 1;
            while (j < n && ! (envelope[j].position < envelope[i].position))
                ++j;
            if (j == n)
                break;
            std::swap (envelope[i], envelope[j]);
        }

    bool clamped = false;
    // Clamping after the sort cannot upset the order; points beyond an end simply share position 0
    // or 1.
    for (auto& p : envelope)
    {
        if (p.position > 1.0f || p.position < 0.0f)
        {
            p.position = std::clamp (p.position, 0.0f, 1.0f);
            clamped = true;
        }
    }
    pendingChanges |= kPendingParameters;
    // kInvalidArgument here only reports that a position was clamped. The envelope has been stored
    // and marked for processing all the same.
    return clamped ? kInvalidArgument : kNoError;
}

int CConvolver::GetEnvelope (_EnvelopePoint_** points)
{
    // A null array asks for the count alone, so a caller can size its array first. The array then
    // needs that many entries; null ones are skipped.
    if (points == nullptr)
        return static_cast<int> (envelope.size());
    for (size_t i = 0; i < envelope.size(); ++i)
        if (points[i] != nullptr)
            *points[i] = envelope[i];
    return static_cast<int> (envelope.size());
}

