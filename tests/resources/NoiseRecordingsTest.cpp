/*
 * Checks thirteen embedded background-noise recordings of tape and vinyl, both as WAV bytes and as
 * sound. One table lists the name, rate, length and medium of each, and its order links the
 * decoded audio and the generator's items by index. The header test rebuilds the expected bytes
 * and compares them with the raw file, while the content tests share samples decoded on first use.
 * Those tests measure level, loop continuity, channel similarity and spectrum. The last one
 * requires the generator to reproduce the embedded bytes.
 */
#include "ResourceAudio.h"

#include <FennrowRecordings.h>
#include <tools/audiogen/NoiseRecordings.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace brivane::test;

namespace
{
    struct Expected
    {
        // Held without the extension, which the file lookups append.
        const char* name;
        int rate, frames;
        bool tape;
    };

    // Names, rates and lengths as the noise module expects them, in its choice order.
    const Expected recordings[] = {
        { "Cassette 1", 16000, 191828, true },     { "Cassette 2", 16000, 104197, true },
        { "Cassette 3", 16000, 83056, true },      { "Cassette 4", 16000, 190904, true },
        { "Microcassette", 16000, 210515, true },  { "Reel To Reel 1", 16000, 176000, true },
        { "Reel To Reel 2", 16000, 155061, true }, { "Vinyl 1", 11025, 121251, false },
        { "Vinyl 2", 16000, 371572, false },       { "Vinyl 3", 16000, 237177, false },
        { "Vinyl 4", 11025, 280165, false },       { "Vinyl 5", 11025, 311294, false },
        { "Vinyl 6", 16000, 285144, false },
    };

    const ResourceTable table { FennrowRecordings::namedResourceList, FennrowRecordings::namedResourceListSize,
                                FennrowRecordings::getNamedResource, FennrowRecordings::getNamedResourceOriginalFilename };

    // Returns the block by value, so a caller that keeps a pointer into it must first store it in
    // a local.
    juce::MemoryBlock fileOf (const Expected& r) { return findResource (table, juce::String (r.name) + ".wav"); }

    // Decoded once: every content test reads the same thirteen recordings.
    const std::vector<DecodedAudio>& decodedRecordings()
    {
        // The lambda runs once, when the static is first initialised. It adds names in table
        // order, so decoded[i] belongs to recordings[i].
        static const auto all = []
        {
            juce::StringArray names;
            for (const auto& r : recordings)
                names.add (juce::String (r.name) + ".wav");
            return decodeAll (table, names);
        }();
        return all;
    }

    double dB (double gain) { return 20.0 * std::log10 (gain); }

    // Power per hertz between two frequencies.
    double bandDensity (const juce::AudioBuffer<float>& audio, double rate, double low, double high)
    {
        const auto band = lowPassed (highPassed (audio, rate, low), rate, high);
        const auto level = rms (band);
        // Squaring the level gives power, and dividing by the width lets bands of different widths
        // be compared. For flat noise, a 2000 Hz band holds four times the power of a 500 Hz one,
        // yet both give the same density.
        return level * level / (high - low);
    }

    void put32 (std::vector<std::uint8_t>& out, std::uint32_t v)
    {
        // Lowest byte first, as WAV requires: 16000 is 0x3e80 and comes out as 80 3e 00 00.
        for (int i = 0; i < 4; ++i)
            out.push_back ((std::uint8_t) (v >> (8 * i)));
    }

    void put16 (std::vector<std::uint8_t>& out, std::uint32_t v)
    {
        out.push_back ((std::uint8_t) v);
        out.push_back ((std::uint8_t) (v >> 8));
    }

    void putTag (std::vector<std::uint8_t>& out, const char* tag) { out.insert (out.end(), tag, tag + 4); }
}

// Measurements need every recording decoded: a missing or unreadable one stops each test here.
class NoiseRecordings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (size_t i = 0; i < std::size (recordings); ++i)
            ASSERT_GT (decodedRecordings()[i].samples.getNumSamples(), 0) << recordings[i].name;
    }
};

TEST_F (NoiseRecordings, EachIsAStereoEightBitWaveWithTheSeventyEightByteHeader)
{
    EXPECT_EQ (FennrowRecordings::namedResourceListSize, 13);

    for (const auto& r : recordings)
    {
        SCOPED_TRACE (r.name);
        const auto file = fileOf (r);
        // Each frame is two one-byte samples, so "Cassette 3" needs 78 + 2 * 83056 = 166190 bytes.
        // A mismatch is fatal because the fixed offsets below rely on the size.
        ASSERT_EQ (file.getSize(), (size_t) (78 + 2 * r.frames));

        // Header up to the "ISFT" text, then the "data" chunk after it.
        std::vector<std::uint8_t> head;
        putTag (head, "RIFF");
        // This size leaves out the first 8 bytes of the file: 78 - 8 = 70, plus the samples.
        put32 (head, (std::uint32_t) (70 + 2 * r.frames));
        putTag (head, "WAVE");
        putTag (head, "fmt ");
        put32 (head, 16);
        put16 (head, 1);
        put16 (head, 2);
        put32 (head, (std::uint32_t) r.rate);
        // Bytes per second: two channels of one byte each, so twice the sample rate.
        put32 (head, (std::uint32_t) r.rate * 2);
        put16 (head, 2);
        put16 (head, 8);
        putTag (head, "LIST");
        // The list holds 4 bytes for INFO, 8 for the ISFT tag and size, and 14 of text, 26 in all.
        put32 (head, 26);
        putTag (head, "INFO");
        putTag (head, "ISFT");
        put32 (head, 14);
        std::vector<std::uint8_t> dataChunk;
        putTag (dataChunk, "data");
        put32 (dataChunk, (std::uint32_t) (2 * r.frames));

        const auto* bytes = static_cast<const std::uint8_t*> (file.getData());
        EXPECT_TRUE (std::equal (head.begin(), head.end(), bytes));
        // The expected head stops at byte 56, and 14 bytes of text bring the data chunk to 70.
        // Comparing the two parts separately leaves the wording of the text free.
        EXPECT_TRUE (std::equal (dataChunk.begin(), dataChunk.end(), bytes + 70));
        // The tool name: printable text ending in its terminator.
        EXPECT_TRUE (std::all_of (bytes + 56, bytes + 69, [] (auto c) { return c >= 0x20 && c < 0x7f; }));
        EXPECT_EQ (bytes[69], 0);
    }
}

TEST_F (NoiseRecordings, DecodeWithTheirRatesChannelsAndLengths)
{
    const auto& decoded = decodedRecordings();
    for (size_t i = 0; i < std::size (recordings); ++i)
    {
        const auto& r = recordings[i];
        SCOPED_TRACE (r.name);
        EXPECT_EQ (decoded[i].formatName, "WAV file");
        EXPECT_EQ (decoded[i].sampleRate, r.rate);
        EXPECT_EQ (decoded[i].channels, 2);
        EXPECT_EQ (decoded[i].bitsPerSample, 8);
        EXPECT_FALSE (decoded[i].floatingPoint);
        EXPECT_EQ (decoded[i].frames, r.frames);
    }
}

// Full noise level adds the recording at unity after a 261 Hz high-pass: it must be
// plainly audible there and leave headroom.
TEST_F (NoiseRecordings, LevelsAreAudibleWithoutClipping)
{
    const auto& decoded = decodedRecordings();
    for (size_t i = 0; i < std::size (recordings); ++i)
    {
        SCOPED_TRACE (recordings[i].name);
        const auto& audio = decoded[i].samples;
        // The peak limit of -1 dB is an amplitude of about 0.89, so samples at full scale fail.
        EXPECT_LT (dB (peak (audio)), -1.0);
        EXPECT_GT (dB (rms (audio)), -42.0);
        EXPECT_LT (dB (rms (audio)), -22.0);
        // Measured after the filter because a recording made mostly of rumble could pass the plain
        // level check and still be faint once the lows are gone.
        EXPECT_GT (dB (rms (highPassed (audio, recordings[i].rate, 261.0))), -45.0);
    }
}

// The module jumps from the last frame to the first with no fade: the jump must look like
// any other step, and neither end may fade.
TEST_F (NoiseRecordings, LoopWithoutASeam)
{
    const auto& decoded = decodedRecordings();
    for (size_t i = 0; i < std::size (recordings); ++i)
    {
        SCOPED_TRACE (recordings[i].name);
        const auto& audio = decoded[i].samples;
        const auto n = audio.getNumSamples();
        for (int c = 0; c < 2; ++c)
        {
            const auto* x = audio.getReadPointer (c);
            std::vector<float> steps;
            for (int k = 1; k < n; ++k)
                steps.push_back (std::abs (x[k] - x[k - 1]));
            // Only the element at this index needs its sorted place, so a full sort is avoided.
            // With 83056 frames there are 83055 steps and the index is 82971, leaving 83 places
            // above it. The jump may be as large as that step but no larger.
            std::nth_element (steps.begin(), steps.begin() + (long) (steps.size() * 999 / 1000), steps.end());
            EXPECT_LE (std::abs (x[0] - x[n - 1]), steps[steps.size() * 999 / 1000]);
        }

        // A tenth of a second, rounded down: 1600 frames at 16000 Hz and 1102 at 11025 Hz.
        const auto window = recordings[i].rate / 10;
        std::vector<double> levels;
        for (int start = 0; start + window <= n; start += window)
            levels.push_back (rms (audio, start, window));
        std::nth_element (levels.begin(), levels.begin() + (long) levels.size() / 2, levels.end());
        // The median is used because a few loud pops would raise a mean and make ordinary ends
        // look faded.
        const auto typical = levels[levels.size() / 2];
        EXPECT_NEAR (dB (rms (audio, 0, window) / typical), 0.0, 4.0);
        // This window is counted back from the last frame, since the loop above drops a remainder
        // shorter than one window.
        EXPECT_NEAR (dB (rms (audio, n - window, window) / typical), 0.0, 4.0);
    }
}

TEST_F (NoiseRecordings, ChannelsAreDecorrelated)
{
    const auto& decoded = decodedRecordings();
    for (size_t i = 0; i < std::size (recordings); ++i)
    {
        SCOPED_TRACE (recordings[i].name);
        // The absolute value also catches a channel that is an inverted copy of the other.
        EXPECT_LT (std::abs (correlation (decoded[i].samples)), 0.4);
    }
}

// Tape hiss leans to the treble; vinyl carries crackle and pops far above its surface noise.
TEST_F (NoiseRecordings, SoundLikeTheirMedia)
{
    const auto& decoded = decodedRecordings();
    for (size_t i = 0; i < std::size (recordings); ++i)
    {
        const auto& r = recordings[i];
        SCOPED_TRACE (r.name);
        const auto& audio = decoded[i].samples;
        const auto crest = peak (audio) / rms (audio);
        if (r.tape)
        {
            const auto tilt = bandDensity (audio, r.rate, 1500.0, 3500.0) / bandDensity (audio, r.rate, 300.0, 800.0);
            // The ratio is one of powers, hence 10 and not the 20 used by dB(). Flat noise would
            // give 0 dB, so at least a slight treble lean is required.
            EXPECT_GT (10.0 * std::log10 (tilt), 1.5);
            EXPECT_LT (crest, 8.0);
        }
        else
        {
            // Crest is peak over average level, so sparse pops raise it sharply. The gap between 8
            // and 12 keeps the two media clearly apart, and a value in between fails for either.
            EXPECT_GT (crest, 12.0);
        }
    }
}

TEST_F (NoiseRecordings, GeneratorWritesTheSameBytesEveryRunAsTheEmbeddedFiles)
{
    for (int i = 0; i < brivane::audiogen::numNoiseRecordings; ++i)
    {
        SCOPED_TRACE (recordings[i].name);
        EXPECT_EQ (brivane::audiogen::noiseRecordingFileName (i), std::string (recordings[i].name) + ".wav");
        const auto first = brivane::audiogen::makeNoiseRecording (i);
        const auto second = brivane::audiogen::makeNoiseRecording (i);
        // Comparing two results from one run shows that a call does not depend on the calls before
        // it.
        EXPECT_TRUE (first == second);
        const auto embedded = fileOf (recordings[i]);
        // Equal sizes must be certain before the byte comparison, which reads first.size() bytes
        // from both sides.
        ASSERT_EQ (first.size(), embedded.getSize());
        EXPECT_EQ (std::memcmp (first.data(), embedded.getData(), first.size()), 0);
    }
}
