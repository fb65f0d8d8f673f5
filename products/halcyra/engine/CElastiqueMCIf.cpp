/*
 * Adapts the real-time Rubber Band stretcher to a block interface that writes a fixed number of
 * output frames per call. Input goes into the stretcher in slices, whatever it has ready moves to
 * one queue per channel, and output blocks are taken from those queues. Counters of input taken
 * and output written decide how much input is asked for next and where the stream ends. A caller
 * asks GetFramesNeeded, passes that many frames to ProcessData, and at the end flushes until -1;
 * Reset or a new factor starts another stream.
 */
#include "CElastiqueMCIf.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace
{
    // The stretcher is told this limit and scratch has this many frames per channel, so larger
    // transfers must be sliced to it.
    constexpr int kMaxProcess = 1024;
    // Input kept ahead of the output so that each call finds a full block waiting: at least
    // this, and twice the stretcher's own start delay, which grows with the rate.
    constexpr int kLeadFrames = 4096;
    // Enough silence for any delay the stretcher holds at a stretch of up to 4.
    constexpr int kMaxFlushRounds = 64;

    class CStretcher final : public CElastiqueMCIf
    {
    public:
        CStretcher (int blockSize, int numChannels, float sampleRate, int mode)
            : block (blockSize), channels (numChannels),
              stretcher (std::make_unique<RubberBand::RubberBandStretcher> (
                  static_cast<size_t> (sampleRate),
                  static_cast<size_t> (numChannels),
                  RubberBand::RubberBandStretcher::OptionProcessRealTime
                      | RubberBand::RubberBandStretcher::OptionPitchHighQuality
                      | RubberBand::RubberBandStretcher::OptionChannelsTogether
                      | RubberBand::RubberBandStretcher::OptionEngineFiner
                      | (mode == CElastiqueMCIf::kModeShortWindow ? RubberBand::RubberBandStretcher::OptionWindowShort : 0))),
              fifo (static_cast<size_t> (numChannels)),
              scratch (static_cast<size_t> (numChannels), std::vector<float> (kMaxProcess)),
              scratchPointers (static_cast<size_t> (numChannels)),
              inputPointers (static_cast<size_t> (numChannels))
        {
            stretcher->setMaxProcessSize (kMaxProcess);
            // The pointers stay valid because the scratch vectors are not resized after this.
            for (int c = 0; c < channels; ++c)
                scratchPointers[static_cast<size_t> (c)] = scratch[static_cast<size_t> (c)].data();
            Reset();
        }

        int SetStretchQPitchFactor (float newStretch, float newPitch, bool) override
        {
            // Written as negated comparisons so that NaN is refused too, along with zero, negative
            // and infinite factors; a refused call leaves the running stream untouched.
            if (! (newStretch > 0.0f) || ! (newPitch > 0.0f) || ! std::isfinite (newStretch) || ! std::isfinite (newPitch))
                return 5000003;
            stretch = newStretch;
            pitch = newPitch;
            return Reset();
        }

        int GetFramesNeeded() override
        {
            if (flushing)
                return 0;
            if (held() >= block)
                return 0;
            // The stretcher holds about leadFrames of input and of output: compressing
            // needs more input ahead, or the first blocks come out short and late.
            const double lead = static_cast<double> (leadFrames) * std::max (1.0, 1.0 / stretch);
            // A fresh stream with block 256 and leadFrames 4096 asks for 256 / 0.5 + 8192 = 8704
            // frames at stretch 0.5, and for 128 + 4096 = 4224 at stretch 2.
            const auto wanted = static_cast<long long> (std::ceil (static_cast<double> (written + block) / stretch + lead)) - consumed;
            // Reached only when the queue is short of a block, so at least one frame is asked for
            // even if the count says enough was consumed; otherwise the caller could stall.
            return static_cast<int> (std::max<long long> (wanted, 1));
        }

        int ProcessData (const float* const* in, int frames, float* const* out, int outCapacity) override
        {
            const int room = std::max (0, std::min (block, outCapacity));
            // A null input with no frames ends the stream. When GetFramesNeeded returned 0 because
            // a block is already queued, pass a non-null pointer with 0 frames instead, or the
            // flush begins early.
            if (in == nullptr && frames <= 0)
                return flush (out, room);

            for (int done = 0; in != nullptr && done < frames;)
            {
                const int n = std::min (kMaxProcess, frames - done);
                for (int c = 0; c < channels; ++c)
                    inputPointers[static_cast<size_t> (c)] = in[c] + done;
                stretcher->process (inputPointers.data(), static_cast<size_t> (n), false);
                consumed += n;
                done += n;
                collect();
            }
            emit (out, room, room);
            return 0;
        }

        int Reset() override
        {
            stretcher->reset();
            stretcher->setTimeRatio (stretch);
            stretcher->setPitchScale (pitch);
            for (auto& f : fifo)
                f.clear();
            fifoRead = 0;
            consumed = 0;
            written = 0;
            flushing = false;

            // Leading zeros and the delay trimmed from the output put input time t at output t x stretch.
            auto pad = static_cast<int> (stretcher->getPreferredStartPad());
            // scratch may still hold audio retrieved earlier, and the padding must be silent.
            for (auto& s : scratch)
                std::fill (s.begin(), s.end(), 0.0f);
            while (pad > 0)
            {
                const int n = std::min (kMaxProcess, pad);
                stretcher->process (scratchPointers.data(), static_cast<size_t> (n), false);
                pad -= n;
            }
            // Read after the ratio and pitch are set, since the delay can depend on them; collect
            // then drops this many frames from the front of the output.
            toDiscard = static_cast<long long> (stretcher->getStartDelay());
            // A delay of 3000 gives a lead of 6000 frames; one of 1000 keeps the 4096 minimum.
            leadFrames = std::max<long long> (kLeadFrames, 2 * toDiscard);
            collect();
            return 0;
        }

    private:
        // The first queue speaks for all channels, as collect appends the same number of frames to
        // each.
        long long held() const { return static_cast<long long> (fifo[0].size()) - static_cast<long long> (fifoRead); }

        void collect()
        {
            for (;;)
            {
                const int available = stretcher->available();
                if (available <= 0)
                    return;
                const int n = std::min (available, kMaxProcess);
                const auto got = static_cast<int> (stretcher->retrieve (scratchPointers.data(), static_cast<size_t> (n)));
                if (got <= 0)
                    return;
                // The delay may span several reads: with 1500 frames to drop and reads of 1024,
                // the first is dropped whole and the second loses 476.
                const int skip = static_cast<int> (std::min<long long> (toDiscard, got));
                toDiscard -= skip;
                for (int c = 0; c < channels; ++c)
                {
                    const float* s = scratch[static_cast<size_t> (c)].data();
                    fifo[static_cast<size_t> (c)].insert (fifo[static_cast<size_t> (c)].end(), s + skip, s + got);
                }
            }
        }

        // Writes up to count frames from the queue into out and zeros after them up to room.
        void emit (float* const* out, int room, long long count)
        {
            const int n = static_cast<int> (std::max<long long> (0, std::min<long long> ({ count, held(), room })));
            for (int c = 0; c < channels; ++c)
            {
                const float* src = fifo[static_cast<size_t> (c)].data() + fifoRead;
                std::copy (src, src + n, out[c]);
                std::fill (out[c] + n, out[c] + room, 0.0f);
            }
            fifoRead += static_cast<size_t> (n);
            // Counts the zero fill too, so written is the output position on the timeline, which
            // GetFramesNeeded and flush rely on.
            written += room;
            // Erasing shifts everything left in the queue, so it waits until more than 65536 read
            // frames have piled up.
            if (fifoRead > 65536)
            {
                for (auto& f : fifo)
                    f.erase (f.begin(), f.begin() + static_cast<std::ptrdiff_t> (fifoRead));
                fifoRead = 0;
            }
        }

        int flush (float* const* out, int room)
        {
            // The end: about consumed x stretch frames in total. The stretcher's tail is
            // pushed out by silence, a bounded number of times.
            const auto total = static_cast<long long> (std::llround (static_cast<double> (consumed) * stretch));
            if (! flushing)
            {
                // Stays set until Reset, so GetFramesNeeded asks for nothing more and this step
                // runs once per stream.
                flushing = true;
                for (auto& s : scratch)
                    std::fill (s.begin(), s.end(), 0.0f);
                const long long wanted = total - written;
                for (int round = 0; held() < wanted && round < kMaxFlushRounds; ++round)
                {
                    stretcher->process (scratchPointers.data(), kMaxProcess, false);
                    collect();
                }
            }
            // With total 1000, room 256 and enough queued, four calls bring written from 0 to
            // 1024, the last carrying 232 frames and 24 zeros; the fifth finds nothing left and
            // returns -1.
            const long long remaining = std::min (total - written, held());
            if (remaining <= 0 || room <= 0)
                return -1;
            emit (out, room, remaining);
            return 0;
        }

        const int block, channels;
        std::unique_ptr<RubberBand::RubberBandStretcher> stretcher;
        std::vector<std::vector<float>> fifo;
        size_t fifoRead = 0;
        std::vector<std::vector<float>> scratch;
        std::vector<float*> scratchPointers;
        std::vector<const float*> inputPointers;
        double stretch = 1.0, pitch = 1.0;
        long long consumed = 0, written = 0, toDiscard = 0, leadFrames = kLeadFrames;
        bool flushing = false;
    };
}

int CElastiqueMCIf::CreateInstance (CElastiqueMCIf*& stretcher, int blockSize, int channels, float sampleRate, int mode)
{
    stretcher = nullptr;
    // The negated test also refuses a NaN rate; a rate of at least 1 keeps the conversion to an
    // integer from giving 0.
    if (blockSize <= 0 || channels <= 0 || ! (sampleRate >= 1.0f) || (mode != kModeStandard && mode != kModeShortWindow))
        return 5000003;
    try
    {
        stretcher = new CStretcher (blockSize, channels, sampleRate, mode);
    }
    catch (const std::bad_alloc&)
    {
        return 1000001;
    }
    return 0;
}

int CElastiqueMCIf::DestroyInstance (CElastiqueMCIf*& stretcher)
{
    if (stretcher == nullptr)
        return 5000003;
    delete stretcher;
    // Cleared so that a second call with the same pointer returns the error instead of deleting
    // twice.
    stretcher = nullptr;
    return 0;
}
