#include <products/revalo/editor/AudioVisualiserComponent.h>
#include <support/GuiTestKit.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using brivane::AudioVisualiserComponent;

namespace
{
    // The main view's set-up: a ring of 512, transparent background.
    struct ViewVisualiser : AudioVisualiserComponent
    {
        ViewVisualiser()
        {
            clear();
            setOpaque (false);
            setColours (juce::Colour (0x00FFFFFF), juce::Colour (0xFF9A22B5), juce::Colour (0x649E1B1B));
            setRingSize (512);
            setSize (450, 165);
        }

        juce::Range<float> entry (int index) const
        {
            const auto& level = channels[0]->levels[(size_t) index];
            return { level.start.load(), level.end.load() };
        }
        int newest() const { return channels[0]->writePosition.load(); }
    };

    // A block whose first channel runs from `low` to `high`; any further channel holds 9.
    juce::AudioBuffer<float> block (int channels, int samples, float low, float high)
    {
        juce::AudioBuffer<float> b (channels, samples);
        b.clear();
        for (int i = 0; i < samples; ++i)
            b.setSample (0, i, low + (high - low) * (float) i / (float) (samples - 1));
        b.setSample (0, samples - 1, high);
        for (int c = 1; c < channels; ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), 9.0f, samples);
        return b;
    }
}

TEST (AudioVisualiser, EachBlockOfSamplesPerLevelAddsOneEntryHoldingThePreviousBlock)
{
    ViewVisualiser v;
    EXPECT_EQ (v.ringSize, 512);
    EXPECT_EQ (v.channels.size(), 1);

    // Two channels in: only the first reaches the ring.
    for (int k = 0; k < 4; ++k)
        v.pushBuffer (block (2, 256, -0.1f * (float) k, 0.2f * (float) k), 256);

    EXPECT_EQ (v.newest(), 4);
    EXPECT_EQ (v.entry (1), juce::Range<float> (0.0f, 0.0f)); // the first after clear
    for (int k = 2; k <= 4; ++k)
    {
        const auto expected = juce::Range<float> (-0.1f * (float) (k - 2), 0.2f * (float) (k - 2));
        EXPECT_EQ (v.entry (k), expected) << k;
    }
    EXPECT_EQ (v.samplesPerLevel.load(), 256);

    // Block sizes other than the level size: one entry per 256 samples wherever they fall.
    v.clear();
    const auto before = v.newest();
    for (int k = 0; k < 8; ++k)
        v.pushBuffer (block (1, 96, 0.0f, 0.5f), 256);
    EXPECT_EQ ((v.newest() - before + 512) % 512, 3); // at samples 0, 256 and 512 of 768
}

TEST (AudioVisualiser, TheRingWrapsAtItsSizeAndResizesAtTheEnd)
{
    ViewVisualiser v;
    for (int k = 0; k < 511; ++k)
        v.pushBuffer (block (1, 256, 0.0f, 0.5f), 256);
    EXPECT_EQ (v.newest(), 511);
    v.pushBuffer (block (1, 256, -0.25f, 0.25f), 256);
    EXPECT_EQ (v.newest(), 0); // the 512th entry after clear goes to index 0
    EXPECT_EQ (v.entry (0), juce::Range<float> (0.0f, 0.5f));

    v.setRingSize (300);
    EXPECT_EQ (v.channels[0]->size, 300);
    EXPECT_EQ (v.entry (0), juce::Range<float> (0.0f, 0.5f));
    v.setRingSize (600);
    EXPECT_EQ (v.entry (599), juce::Range<float> (0.0f, 0.0f));

    for (int k = 0; k < 200; ++k)
        v.pushBuffer (block (1, 256, 0.0f, 0.5f), 256);
    v.setRingSize (100); // a newest index beyond the ring starts again at 0
    EXPECT_EQ (v.newest(), 0);

    // An empty block or one with no channels changes nothing.
    v.pushBuffer (juce::AudioBuffer<float> (1, 0), 256);
    v.pushBuffer (juce::AudioBuffer<float> (0, 256), 256);
    EXPECT_EQ (v.newest(), 0);
}

TEST (AudioVisualiser, PathRunsNewestFirstThenOldestToNewestAndSilenceIsAThinBand)
{
    AudioVisualiserComponent::Level ring[4];
    const float ends[] { 0.5f, 0.0f, 0.25f, 0.75f };
    for (int i = 0; i < 4; ++i)
    {
        ring[i].end = ends[i];
        ring[i].start = -ends[i];
    }
    const auto path = AudioVisualiserComponent::channelPath (ring, 4, 2);

    // Upper edge from x 0: entries 2 (the newest), 3, 0, 1; silence 0.01 off the axis.
    juce::Path::Iterator it (path);
    std::vector<juce::Point<float>> points;
    while (it.next())
        if (it.elementType != juce::Path::Iterator::closePath)
            points.push_back ({ it.x1, it.y1 });
    ASSERT_EQ (points.size(), 8u);
    const juce::Point<float> expected[] { { 0, -0.25f }, { 1, -0.75f }, { 2, -0.5f }, { 3, -0.01f },
                                          { 3, 0.01f },  { 2, 0.5f },   { 1, 0.75f }, { 0, 0.25f } };
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_EQ (points[i], expected[i]) << i;

    // Silence paints a band 0.01 of the half-height each side of the middle.
    ViewVisualiser v;
    v.setColours (juce::Colour (0x00FFFFFF), juce::Colour (0xFFFFFFFF), juce::Colour (0xFFFFFFFF));
    v.setSize (512, 201); // half-height 100.5: the band is about 1 pixel each side of 100.5
    const auto image = brivane::test::snapshot (v);
    const auto painted = [&] (juce::Rectangle<int> area)
    {
        return brivane::test::countPixels (image, [] (juce::Colour c) { return c.getAlpha() > 0; }, area);
    };
    EXPECT_EQ (painted ({ 0, 0, 512, 99 }), 0);
    EXPECT_EQ (painted ({ 0, 103, 512, 98 }), 0);
    EXPECT_GT (painted ({ 0, 99, 512, 4 }), 512);
}

// The timer repaints the waveform only when what arrived changes the picture: silence
// scrolling over silence does not, and nothing repaints while the waveform is fully
// transparent (the power off). Steps run in order on one visualiser, two ticks each.
TEST (AudioVisualiser, TicksRepaintOnlyWhenThePictureChanges)
{
    ViewVisualiser v;
    v.setVisible (true);
    int repaints = 0;
    v.setCachedComponentImage (new brivane::test::RepaintCounter (repaints));

    const struct Step
    {
        const char* what;
        int blocks;
        float low, high, alpha;
        int expectedRepaints;
    } steps[] {
        { "silence, the first look after clear", 4, 0.0f, 0.0f, 1.0f, 1 },
        { "more silence", 4, 0.0f, 0.0f, 1.0f, 0 },
        { "nothing", 0, 0.0f, 0.0f, 1.0f, 0 },
        { "a signal", 4, -0.5f, 0.5f, 1.0f, 1 },
        { "nothing after it", 0, 0.0f, 0.0f, 1.0f, 0 },
        { "silence, the signal still in the ring", 4, 0.0f, 0.0f, 1.0f, 1 },
        { "silence once the signal scrolled out", 520, 0.0f, 0.0f, 1.0f, 1 },
        { "silence after that", 4, 0.0f, 0.0f, 1.0f, 0 },
        { "a signal while transparent", 4, -0.5f, 0.5f, 0.0f, 0 },
    };
    for (const auto& step : steps)
    {
        v.setAlpha (step.alpha);
        for (int k = 0; k < step.blocks; ++k)
            v.pushBuffer (block (1, 256, step.low, step.high), 256);
        repaints = 0;
        v.timerCallback();
        v.timerCallback();
        EXPECT_EQ (repaints, step.expectedRepaints) << step.what;
    }
}

TEST (AudioVisualiser, PushingWhilePaintingIsSafe)
{
    ViewVisualiser v;
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        auto b = block (2, 64, -0.5f, 0.5f);
        while (! stop.load())
        {
            v.pushBuffer (b, 64);
            ++blocks;
        }
    });

    int painted = 0;
    while (blocks.load() < 20000 || painted < 20)
    {
        const auto image = brivane::test::snapshot (v);
        painted += image.isValid() ? 1 : 0;
    }
    stop = true;
    audio.join();

    const auto image = brivane::test::snapshot (v);
    EXPECT_GT (brivane::test::countPixels (image, [] (juce::Colour c) { return c.getAlpha() > 0; }), 450 * 60);
}
