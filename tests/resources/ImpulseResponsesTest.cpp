/*
 * Checks three embedded reverb impulse responses, first as files and then as sound. Raw bytes are
 * compared with known sizes and header fields, while the acoustic tests work on samples that are
 * decoded once and shared through const references. One table of expected values drives both
 * paths, and a position in it also selects the decoded audio and the generator's item, so its
 * order matters throughout. The fixture's setup runs ahead of each test and triggers the decoding
 * on first use. The last test ties the embedded bytes to the generator's output.
 */
#include "ResourceAudio.h"

#include <HalcyraImpulses.h>
#include <tools/audiogen/ImpulseResponses.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace brivane::test;

namespace
{
    constexpr double rate = 44100.0;

    // The bytes value follows from frames, at six bytes per frame plus the header, so the two must
    // change together: for "Spring 1.wav", 6 * 143156 + 44 = 858980.
    struct Expected
    {
        const char* fileName;
        const char* format;
        int frames;
        size_t bytes;
        double reverbSeconds;
    };

    // In the order of the reverb's modes "Halcyra", "Hall Long", "Spring 1".
    const Expected responses[] = {
        { "Halcyra.wav", "WAV file", 219395, 1316414, 3.0 },
        { "Hall Long.aif", "AIFF file", 1157192, 6943238, 12.0 },
        { "Spring 1.wav", "WAV file", 143156, 858980, 2.0 },
    };

    const ResourceTable table { HalcyraImpulses::namedResourceList, HalcyraImpulses::namedResourceListSize,
                                HalcyraImpulses::getNamedResource, HalcyraImpulses::getNamedResourceOriginalFilename };

    juce::MemoryBlock fileOf (const Expected& r) { return findResource (table, r.fileName); }

    const std::vector<DecodedAudio>& decodedResponses()
    {
        // Decoding happens on the first call and the result lives until the program ends, so
        // references handed out stay valid from test to test. The names go in the order of
        // responses, which lets one index serve both.
        static const auto all = decodeAll (table, { responses[0].fileName, responses[1].fileName, responses[2].fileName });
        return all;
    }

    const juce::AudioBuffer<float>& samplesOf (int index) { return decodedResponses()[(size_t) index].samples; }

    // Takes an amplitude ratio, not a power ratio: 0.001 gives -60 dB. A ratio of 0 gives minus
    // infinity, which still passes the upper-limit checks below.
    double dB (double gain) { return 20.0 * std::log10 (gain); }

    // Finds the first frame where either channel reaches 1 % of the peak, that is 40 dB below it,
    // and returns -1 if none does. It reads channels 0 and 1, so the audio must be stereo.
    int onsetOf (const juce::AudioBuffer<float>& audio)
    {
        const auto threshold = 0.01 * peak (audio);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (std::abs (audio.getSample (0, i)) >= threshold || std::abs (audio.getSample (1, i)) >= threshold)
                return i;
        return -1;
    }

    // Time of the energy centre of a stretch of one band.
    double energyCentre (const juce::AudioBuffer<float>& audio, int start, int length)
    {
        double sum = 0, weighted = 0;
        for (int i = start; i < start + length; ++i)
            for (int c = 0; c < 2; ++c)
            {
                const double e = (double) audio.getSample (c, i) * audio.getSample (c, i);
                sum += e;
                weighted += e * (i - start);
            }
        // Dividing by the total energy gives a mean offset in frames, then in seconds from start:
        // equal energy at offsets 0 and 441 gives 220.5 / 44100 = 0.005. The stretch must hold
        // some energy, as silence would divide zero by zero.
        return weighted / sum / rate;
    }

    // Widening each byte before the shift keeps a top byte of 0x80 or more out of the sign bit of
    // an int.
    std::uint32_t be32 (const std::uint8_t* p) { return (std::uint32_t) p[0] << 24 | (std::uint32_t) p[1] << 16 | (std::uint32_t) p[2] << 8 | p[3]; }
    std::uint32_t le32 (const std::uint8_t* p) { return (std::uint32_t) p[3] << 24 | (std::uint32_t) p[2] << 16 | (std::uint32_t) p[1] << 8 | p[0]; }
    std::uint32_t le16 (const std::uint8_t* p) { return (std::uint32_t) p[1] << 8 | p[0]; }
    bool tagAt (const std::uint8_t* p, const char* tag) { return std::memcmp (p, tag, 4) == 0; }
}

// Measurements need every response decoded: a missing or unreadable one stops each test here.
class ImpulseResponses : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (size_t i = 0; i < std::size (responses); ++i)
            ASSERT_GT (samplesOf ((int) i).getNumSamples(), 0) << responses[i].fileName;
    }
};

TEST_F (ImpulseResponses, DecodeAsStereoTwentyFourBitWithTheirExactLengths)
{
    EXPECT_EQ (HalcyraImpulses::namedResourceListSize, 3);

    for (size_t i = 0; i < std::size (responses); ++i)
    {
        const auto& r = responses[i];
        SCOPED_TRACE (r.fileName);
        EXPECT_EQ (fileOf (r).getSize(), r.bytes);
        const auto& audio = decodedResponses()[i];
        EXPECT_EQ (audio.formatName, r.format);
        EXPECT_EQ (audio.sampleRate, rate);
        EXPECT_EQ (audio.channels, 2);
        EXPECT_EQ (audio.bitsPerSample, 24);
        EXPECT_FALSE (audio.floatingPoint);
        EXPECT_EQ (audio.frames, r.frames);
    }
}

TEST_F (ImpulseResponses, ContainersHoldExactlyTheExpectedChunks)
{
    for (int index : { 0, 2 })
    {
        const auto& r = responses[index];
        SCOPED_TRACE (r.fileName);
        const auto file = fileOf (r);
        const auto* p = static_cast<const std::uint8_t*> (file.getData());
        // Each frame takes 6 bytes, three for each of two channels. The check is fatal so that a
        // short file ends the test before the fixed offsets below are read.
        ASSERT_EQ (file.getSize(), 44 + 6 * (size_t) r.frames);
        EXPECT_TRUE (tagAt (p, "RIFF") && tagAt (p + 8, "WAVE") && tagAt (p + 12, "fmt ") && tagAt (p + 36, "data"));
        // A RIFF size leaves out its own tag and size field, hence 8 less than the file.
        EXPECT_EQ (le32 (p + 4), r.bytes - 8);
        // A 16-byte format chunk with format 1 means plain integer PCM. It ends at 12 + 8 + 16 =
        // 36, where the data tag is expected.
        EXPECT_EQ (le32 (p + 16), 16u);
        EXPECT_EQ (le16 (p + 20), 1u);
        EXPECT_EQ (le16 (p + 22), 2u);
        EXPECT_EQ (le32 (p + 24), 44100u);
        EXPECT_EQ (le32 (p + 28), 44100u * 6);
        EXPECT_EQ (le16 (p + 32), 6u);
        EXPECT_EQ (le16 (p + 34), 24u);
        EXPECT_EQ (le32 (p + 40), 6u * (std::uint32_t) r.frames);
    }

    const auto& hall = responses[1];
    const auto file = fileOf (hall);
    const auto* p = static_cast<const std::uint8_t*> (file.getData());
    // The 86 bytes are 12 for FORM, 12 for FVER, 46 for COMM and 16 for SSND up to its first
    // sample.
    ASSERT_EQ (file.getSize(), 86 + 6 * (size_t) hall.frames);
    EXPECT_TRUE (tagAt (p, "FORM") && tagAt (p + 8, "AIFC") && tagAt (p + 12, "FVER") && tagAt (p + 24, "COMM"));
    EXPECT_EQ (be32 (p + 4), hall.bytes - 8);
    EXPECT_EQ (be32 (p + 28), 38u);
    EXPECT_EQ (p[32] << 8 | p[33], 2);
    EXPECT_EQ (be32 (p + 34), (std::uint32_t) hall.frames);
    EXPECT_EQ (p[38] << 8 | p[39], 24);
    // AIFF stores the rate as a ten-byte extended float, so it is compared as raw bytes instead of
    // being converted.
    const std::uint8_t rate44100[] = { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ (std::memcmp (p + 40, rate44100, sizeof (rate44100)), 0);
    EXPECT_TRUE (tagAt (p + 50, "NONE"));
    EXPECT_TRUE (tagAt (p + 70, "SSND"));
    // The chunk size counts the two four-byte fields that follow it as well as the samples.
    EXPECT_EQ (be32 (p + 74), 8u + 6u * (std::uint32_t) hall.frames);
    EXPECT_EQ (be32 (p + 78), 0u); // offset
    EXPECT_EQ (be32 (p + 82), 0u); // block size
}

TEST_F (ImpulseResponses, ReverbTimesMatchTheirSpacesAndOrder)
{
    double measured[3];
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (responses[i].fileName);
        measured[i] = reverbTime (samplesOf (i), rate);
        // The 15 % tolerance scales with the length: 2.55 to 3.45 s, 10.2 to 13.8 s and 1.7 to 2.3
        // s. These ranges do not overlap, so new expected times should keep them apart for the
        // order checks to agree.
        EXPECT_NEAR (measured[i], responses[i].reverbSeconds, 0.15 * responses[i].reverbSeconds);
    }
    EXPECT_GT (measured[1], measured[0]);
    EXPECT_GT (measured[0], measured[2]);
}

// A clear onset near the start, decorrelated channels, and a decay that reaches a steady
// noise floor well before the file ends, which then fades to exactly zero.
TEST_F (ImpulseResponses, StartClearlyAndSinkIntoTheNoiseFloorBeforeTheEnd)
{
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (responses[i].fileName);
        const auto& audio = samplesOf (i);
        const auto n = audio.getNumSamples();
        const auto onset = onsetOf (audio);
        EXPECT_GE (onset, 0);
        EXPECT_LT (onset, (int) (0.010 * rate));
        const auto quietUntil = onset - (int) (0.001 * rate); // the pulse's own pre-ringing aside
        // An onset within the first millisecond or so leaves no stretch to measure, so the check
        // is skipped.
        if (quietUntil > 0)
            EXPECT_LT (dB (rms (audio, 0, quietUntil) / peak (audio)), -60.0);

        const auto body = rms (audio, onset, (int) (0.1 * rate));
        // The two floor windows sit side by side, from 0.6 to 0.3 s and from 0.3 to 0.05 s before
        // the end. The last 0.05 s is left out so that the closing fade does not pull the second
        // level down.
        const auto floorA = rms (audio, n - (int) (0.6 * rate), (int) (0.3 * rate));
        const auto floorB = rms (audio, n - (int) (0.3 * rate), (int) (0.25 * rate));
        EXPECT_LT (dB (floorB / body), -60.0);
        EXPECT_NEAR (dB (floorA / floorB), 0.0, 3.0);
        EXPECT_EQ (audio.getSample (0, n - 1), 0.0f);
        EXPECT_EQ (audio.getSample (1, n - 1), 0.0f);

        EXPECT_LT (std::abs (correlation (audio)), 0.3);
    }
}

// The long hall loses its highs long before its lows; the bright room keeps them.
TEST_F (ImpulseResponses, HallHighsDieFirstWhileTheRoomStaysBright)
{
    auto highToLow = [] (int index)
    {
        const auto& audio = samplesOf (index);
        // A ratio of decay times does not depend on how long the space rings: with lows lasting 12
        // s, the 0.65 limit asks for highs under 7.8 s.
        return reverbTime (highPassed (audio, rate, 4000.0), rate) / reverbTime (lowPassed (audio, rate, 1000.0), rate);
    };
    EXPECT_LT (highToLow (1), 0.65);
    EXPECT_GT (highToLow (0), 0.7);
}

// Early reflections stand out of the building tail as isolated peaks.
TEST_F (ImpulseResponses, RoomHasDistinctEarlyReflections)
{
    const auto& audio = samplesOf (0);
    const auto onset = onsetOf (audio);
    juce::AudioBuffer<float> early (2, (int) (0.095 * rate)), late (2, (int) (0.095 * rate));
    for (int c = 0; c < 2; ++c)
    {
        // Starting 5 ms after the onset keeps the direct pulse out, since its peak would swamp the
        // reflections. The late stretch has the same length, which makes the two crest factors
        // comparable.
        early.copyFrom (c, 0, audio, c, onset + (int) (0.005 * rate), early.getNumSamples());
        late.copyFrom (c, 0, audio, c, (int) (0.5 * rate), late.getNumSamples());
    }
    const auto earlyCrest = peak (early) / rms (early), lateCrest = peak (late) / rms (late);
    EXPECT_GT (earlyCrest, 2.0 * lateCrest);
}

// A spring: band-limited, falling chirps (highs arrive first) that come back every few
// tens of milliseconds.
TEST_F (ImpulseResponses, SpringRepeatsDispersedChirps)
{
    const auto& audio = samplesOf (2);
    EXPECT_LT (dB (rms (highPassed (audio, rate, 8000.0)) / rms (audio)), -30.0);

    const auto onset = onsetOf (audio);
    const auto firstArrival = (int) (0.02 * rate);
    // Both bands are timed from the same onset over the same 20 ms, so the difference shows the
    // dispersion alone. A longer window could let the next repeat in and blur it.
    const auto highs = energyCentre (highPassed (audio, rate, 2500.0), onset, firstArrival);
    const auto lows = energyCentre (lowPassed (audio, rate, 500.0), onset, firstArrival);
    EXPECT_GT (lows - highs, 0.003);

    // The level envelope in dB (1 ms frames over 400 ms), its exponential decay removed:
    // it must rise again one round trip later, after a dip half a trip in.
    const auto frame = (int) (0.001 * rate);
    std::vector<double> envelope;
    // The loop stops on the number of frames, not on the end of the audio. With 44 samples a frame
    // it needs 400 * 44 = 17600 samples after the onset.
    for (int start = onset; envelope.size() < 400; start += frame)
        envelope.push_back (dB (rms (audio, start, frame)));
    const auto count = (double) envelope.size();
    double sumK = 0, sumE = 0, sumKK = 0, sumKE = 0;
    for (size_t k = 0; k < envelope.size(); ++k)
    {
        sumK += (double) k;
        sumE += envelope[k];
        sumKK += (double) (k * k);
        sumKE += (double) k * envelope[k];
    }
    // An exponential decay is a straight line in dB, so a least-squares line removes it. Levels 0,
    // -1, -2 give slope (3 * -5 - 3 * -3) / (3 * 5 - 3 * 3) = -1 and offset 0, leaving nothing
    // behind.
    const auto slope = (count * sumKE - sumK * sumE) / (count * sumKK - sumK * sumK);
    const auto offset = (sumE - slope * sumK) / count;
    double energy = 0;
    for (size_t k = 0; k < envelope.size(); ++k)
    {
        envelope[k] -= offset + slope * (double) k;
        energy += envelope[k] * envelope[k];
    }
    auto autocorrelation = [&] (size_t lag)
    {
        double sum = 0;
        for (size_t k = 0; k + lag < envelope.size(); ++k)
            sum += envelope[k] * envelope[k + lag];
        // Dividing by the full energy makes lag 0 equal 1, so the limits below do not depend on
        // how strong the ripple is.
        return sum / energy;
    };

    // Lags count frames of about 1 ms, so the search covers round trips of 20 to 60 ms. The strict
    // comparison keeps the shortest lag on a tie.
    size_t trip = 20;
    for (size_t lag = 20; lag <= 60; ++lag)
        if (autocorrelation (lag) > autocorrelation (trip))
            trip = lag;
    EXPECT_GT (autocorrelation (trip), 0.1);
    // Half a trip rounds down, so 33 looks at lag 16. A smooth envelope would score alike at both
    // lags, and the required gap rules that out.
    EXPECT_GT (autocorrelation (trip) - autocorrelation (trip / 2), 0.4);
}

TEST_F (ImpulseResponses, GeneratorWritesTheSameBytesEveryRunAsTheEmbeddedFiles)
{
    for (int i = 0; i < brivane::audiogen::numImpulseResponses; ++i)
    {
        SCOPED_TRACE (responses[i].fileName);
        EXPECT_STREQ (brivane::audiogen::impulseResponses()[(size_t) i].fileName, responses[i].fileName);
        const auto first = brivane::audiogen::makeImpulseResponse (i);
        // A second call in the same run exposes state or randomness carried over from the first.
        EXPECT_TRUE (first == brivane::audiogen::makeImpulseResponse (i));
        const auto embedded = fileOf (responses[i]);
        // The comparison below reads first.size() bytes from both blocks, so unequal sizes must
        // stop the test here. A change to the generator's output fails until the embedded files
        // are replaced to match.
        ASSERT_EQ (first.size(), embedded.getSize());
        EXPECT_EQ (std::memcmp (first.data(), embedded.getData(), first.size()), 0);
    }
}
