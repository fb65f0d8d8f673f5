#pragma once

#include "CEq.h"
#include "CElastiqueMCIf.h"
#include "CResample.h"
#include "CRingBuffer.h"
#include "ehalcyraIf.h"
#include "zplServices.h"

#include <atomic>
#include <cstdint>
#include <vector>

// The engine: a non-uniformly partitioned convolution at one block of latency.
// Process runs on the audio thread; every other operation on one control thread.
class CConvolver final : public ehalcyraIf
{
public:
    CConvolver();
    ~CConvolver() override;

    bool isValid() const { return scratchA != nullptr && scratchB != nullptr; }

    int Initialize (int sampleRate, int channels, int maxBlockSize) override;
    int Process (const float** in, float** out, int frames) override;
    int Reset() override;
    int SetImpulseResponse (const float** ir, int length, int irChannelCount, int irSampleRate) override;
    int GetProcessImpulseResponse (float** out, int* length, int* channelCount) override;
    int SetParameter (int id, float value) override;
    float GetParameter (int id) override;
    int SetStretchnPitch (float stretch, float pitch, _IRPart_ part) override;
    int CreateFilter (void** handle, _FilterTypes_ type, _IRPart_ part) override;
    int DestroyFilter (void** handle) override;
    int SetFilterParameter (void* handle, float frequencyHz, float gainDb, float q) override;
    int GetFilterParameter (void* handle, float* frequencyHz, float* gainDb, float* q) override;
    int SetEnvelope (_EnvelopePoint_** points, int count) override;
    int GetEnvelope (_EnvelopePoint_** points) override;
    int ApplyParameterChanges (void (*callback) (void*), void* context) override;

    // The block-size step of every preparation: 0 or 1000001.
    int ApplyBlockSize (int requestedBlockSize);

    // Test hook: caps the processed length of the next preparations (0: no cap), so
    // that a processed response much shorter than the loaded one can be convolved.
    void SetProcessedLengthLimit (int samples) { processedLengthLimit = samples; }

    // Largest ratio of host to processing rate the rate converters' history holds.
    static constexpr float kMaxRateRatio = 1000.0f;

    static constexpr int kAudioZeroCrossings = 5;
    // Samples the output ring holds beyond the block when the rate is converted. Each audio
    // converter keeps back a look-ahead of at most 2 x zero crossings + 2 samples of the
    // processing rate (the input converter's is counted at the host rate, which is higher),
    // and rounding takes up to 3 more per call: with less, the output converter reads
    // samples the blocks have not yet written.
    static constexpr int kOutputLeadResampled = 2 * (2 * kAudioZeroCrossings + 2) + 3;

private:
    struct Channel
    {
        float* loaded = nullptr;      // loaded impulse response at the host rate
        float* H = nullptr;           // impulse-response spectra, partitions in order (see pointSpectra)
        float** Hp = nullptr;
        float* X = nullptr;           // input spectra
        float** Xp = nullptr;         // rotated so that Xp[p] pairs with Hp[p]
        // Xp[p] is known to be all zeros (rotated with Xp): its products are left out,
        // so silence, and the silent end of a sound, cost no multiplications.
        uint8_t* Xzero = nullptr;
        // Top slots that may hold something other than zeros, one bit per slot.
        uint32_t liveSlots = 0;
        // Top-level accumulators, one slot per top period of two batches (see
        // convProcessCore), each slotSize floats.
        float* topSlots = nullptr;
        float* outAccumulator = nullptr;
        // Floats at the accumulator's start that may be other than zeros, within the span
        // they were counted for (the rest of it holds zeros): each block's shift moves and
        // clears only these, so silence, and the end of a tail, shift nothing.
        int accumulatorUsed = 0;
        int accumulatorSpan = 0;
        CRingBuffer<float>* inRing = nullptr;
        CRingBuffer<float>* dryRing = nullptr;
        CRingBuffer<float>* outRing = nullptr;
        CResampleBase* inConverter = nullptr;
        CResampleBase* outConverter = nullptr;
        float* held = nullptr;        // output converter samples beyond the last block
        int32_t heldCapacity = 0;
        int32_t leftover = 0;
        bool zerosIn = false;         // this block's input was zeros, every bit clear
    };

    // One state word shared with Process, changed by compare-and-swap.
    enum StateBits : int32_t
    {
        kReady = 1,
        kProcessing = 2,
        kTakeOverPending = 4,
        kPreparing = 8
    };

    enum PendingBits : int32_t
    {
        kPendingEarly = 1,
        kPendingLate = 2,
        kPendingParameters = 4,
        kPendingAnalysis = 8,
        kPendingAll = 15
    };

    void beginExclusive();
    void endExclusive (int32_t setBits);
    bool enterProcess (bool& tookOver);
    void leaveProcess();

    int AllocBlockSizeBuffers (int newBlockSize, float processingRate);
    int AllocIRBlockBuffers (int length);
    void FreeBlockSizeBuffers();
    void FreeIRBlockBuffers();
    void FreeLoaded();
    void DestroyConverters();
    void DestroyAllFilters();
    void setOutputLead (bool resample);

    static int nextPowerOfTwo (int n)
    {
        int p = 1;
        while (p < n)
            p <<= 1;
        return p;
    }

    int partitionLength (int p) const { return partitionSizes[static_cast<size_t> (p)] / 2; }
    int levelOf (int p) const;
    // silentInput: the newest samples are known to be zeros; scratchA is not read.
    void convProcessCore (Channel& ch, int dueLevel, bool silentInput);
    // Floats left free after a partition's spectrum of size floats (see pointSpectra).
    static int spectrumGap (int size);
    void pointSpectra (Channel& ch);
    int slotIndex (int period) const { return period % (2 * batchPeriods); }
    float* topSlot (Channel& ch, int period) const
    {
        return ch.topSlots + static_cast<size_t> (slotIndex (period)) * static_cast<size_t> (slotSize);
    }
    void rotateSpectra (Channel& ch, int dueLevel);
    void readWet (Channel& ch, float* wet, int frames);
    static void convRealAddInvWeightAndScale (float* wet, float* dry, float* out, float mix, float gain, int n);

    // Preparation steps. A work set holds one buffer of workCapacity floats per
    // impulse-response channel.
    using WorkSet = std::vector<float*>;
    void AnalyzeImpulseResponse();
    void ApplyLengthAdaptation (WorkSet& work);
    void ApplyReverse (WorkSet& work);
    // Both parts, long responses in pieces on threads of their own; equal factors
    // stretch once.
    void ApplyTimeStretching (const WorkSet& source, WorkSet& early, WorkSet& late, float rateRatio);
    void DestroyStretchers();
    void ApplyFiltering (WorkSet& part, int partIndex);
    void ApplyERLRMerge (WorkSet& work, const WorkSet& early, const WorkSet& late);
    void ApplyEnvelope (WorkSet& work);
    void convPaddedFFT (int channel, const float* response);
    void ApplyDecayTime();
    void ApplyNormalizationTarget (const WorkSet& work);

    float hostRate = 48000.0f, activeRate = 48000.0f, requestedRate = 48000.0f;
    int32_t loadedLength = 0, workLength = 0, processedLength = 0;
    int32_t irChannels = 0;
    int32_t loadedCapacity = 0, workCapacity = 0;
    int32_t spectrumSize = 0, partitionCount = 0;
    int32_t spectrumStorage = 0;   // floats of H (and of X) per channel, gaps included
    float decayTime = 0.0f;
    std::atomic<float> gain { 1.0f }, targetGain { 1.0f };
    int32_t trimStart = 0, trimEnd = 0, analysisSplit = 0, time5dB = 0, time35dB = 0;
    int32_t channels = 0;
    int32_t activePartitions = 0, preparedPartitions = 0;
    int32_t requestedBlockSize = 512;
    int32_t blockCounter = 1;
    // Top periods completed since Reset, modulo 2 x batchPeriods.
    int32_t topPeriod = 0;
    // Top periods whose far partitions are multiplied together, so that each response
    // and input spectrum is read from memory once per batch instead of once per period.
    int32_t batchPeriods = 1;
    int32_t slotSize = 0;
    std::atomic<float> preDelayMs { 0.0f }, wetMix { 1.0f };
    float lateStretch = 1.0f, earlyStretch = 1.0f, latePitch = 1.0f, earlyPitch = 1.0f;
    float crossfadeTime = 0.05f;
    float onsetThreshold = 0.0f, endThreshold = 0.0f;
    std::atomic<bool> normalize { true }, dryOnly { false }, monoInput { false };
    std::atomic<bool> gainRampPending { false };
    bool trimOff = true, reverse = false, splitMirrored = false;
    int32_t split = 0;
    std::vector<_EnvelopePoint_> envelope;

    std::vector<Channel> channelData;
    float* scratchA = nullptr;
    float* scratchB = nullptr;
    // Stretchers for every channel of the response, one per piece of a part that the
    // preparation stretches, so that the pieces can run side by side.
    std::vector<CElastiqueMCIf*> stretchers;
    int stretcherMode = CElastiqueMCIf::kModeStandard;
    ehalcyra::CEqIf* filters[2][10] = {};

    bool irLoaded = false, resampling = false;
    std::atomic<int32_t> state { 0 };
    int32_t pendingChanges = 0;

    int32_t blockSize = 512, maxPartition = 16384, levelCount = 1;
    std::vector<int32_t> partitionSizes;
    std::vector<zplfFFTInstance*> ffts;
    int32_t processedLengthLimit = 0;
};
