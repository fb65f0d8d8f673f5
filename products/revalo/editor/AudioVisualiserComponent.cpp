/*
 * Reduces pushed samples to minimum and maximum pairs and draws these as a filled path, with the
 * ring in each ChannelLevels as the bridge between two threads. On the audio thread pushBuffer
 * hands each channel to push, which writes entries and moves writePosition. On the message thread
 * the timer's check goes through pictureChanged, which decides whether the ring would draw
 * differently, and paint then builds the path afresh from the ring. A ring's array may be replaced
 * only while no block is being pushed, since push writes through it without a lock.
 */
#include "AudioVisualiserComponent.h"

namespace brivane
{
namespace
{
    constexpr auto relaxed = std::memory_order_relaxed;
}

AudioVisualiserComponent::ChannelLevels::ChannelLevels (AudioVisualiserComponent& o, int ringSize)
    : owner (o)
{
    setSize (ringSize);
}

void AudioVisualiserComponent::ChannelLevels::clear() noexcept
{
    for (int i = 0; i < size; ++i)
    {
        levels[(size_t) i].start.store (0.0f, relaxed);
        levels[(size_t) i].end.store (0.0f, relaxed);
    }
    current.start.store (0.0f, relaxed);
    current.end.store (0.0f, relaxed);
    // With the countdown at 0 the next pushed sample closes an entry at once, storing the (0, 0)
    // range, and starts a new run.
    countdown.store (0);
    shownRange.reset();
}

// Entries keep their index, not their age, and are copied value by value because atomics cannot be
// moved. New ones start at zero. The size is at least 1, since push stores an entry without
// checking for an empty ring.
void AudioVisualiserComponent::ChannelLevels::setSize (int ringSize)
{
    ringSize = juce::jmax (1, ringSize);
    auto resized = std::make_unique<Level[]> ((size_t) ringSize);
    for (int i = 0; i < juce::jmin (size, ringSize); ++i)
    {
        resized[(size_t) i].start.store (levels[(size_t) i].start.load (relaxed), relaxed);
        resized[(size_t) i].end.store (levels[(size_t) i].end.load (relaxed), relaxed);
    }
    levels = std::move (resized);
    size = ringSize;
    shownRange.reset();

    if (writePosition.load() >= size)
        writePosition.store (0);
}

void AudioVisualiserComponent::ChannelLevels::push (const float* samples, int numSamples) noexcept
{
    // Read once per call; a changed value takes effect when the countdown is next reloaded, so the
    // run under way keeps its old length.
    const auto perLevel = owner.samplesPerLevel.load (relaxed);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = samples[i];

        // fetch_sub returns the value before the step. With 256 samples per entry, the sample that
        // closes one entry opens the next, 255 more are merged here, and the one that finds 1
        // closes it. A value of 1 or less closes an entry at every sample.
        if (countdown.fetch_sub (1) > 1)
        {
            current.start.store (juce::jmin (current.start.load (relaxed), x), relaxed);
            current.end.store (juce::jmax (current.end.load (relaxed), x), relaxed);
            continue;
        }

        // The entry after the newest takes the samples collected so far.
        auto position = writePosition.fetch_add (1) + 1;
        // In a ring of 4, position 3 steps to 4 and wraps to 0. A reader may briefly see 4, which
        // the modulo in channelPath also maps to entry 0.
        if (position >= size)
        {
            writePosition.exchange (0);
            position = 0;
        }
        auto& entry = levels[(size_t) position];
        entry.start.store (current.start.load (relaxed), relaxed);
        entry.end.store (current.end.load (relaxed), relaxed);
        countdown.exchange (perLevel);
        current.start.store (x, relaxed);
        current.end.store (x, relaxed);
    }
}

//==============================================================================
AudioVisualiserComponent::AudioVisualiserComponent()
{
    setOpaque (true);
    channels.add (new ChannelLevels (*this, ringSize));
    startTimerHz (60);
}

AudioVisualiserComponent::~AudioVisualiserComponent()
{
    // Stops the callbacks while the channels and pictureRest they use still exist.
    stopTimer();
}

void AudioVisualiserComponent::clear()
{
    for (auto* channel : channels)
        channel->clear();
}

void AudioVisualiserComponent::setColours (juce::Colour background, juce::Colour top, juce::Colour bottom)
{
    backgroundColour = background;
    waveformTopColour = top;
    waveformBottomColour = bottom;
    repaint();
}

void AudioVisualiserComponent::setRingSize (int n)
{
    ringSize = juce::jmax (1, n);
    for (auto* channel : channels)
        channel->setSize (ringSize);
}

void AudioVisualiserComponent::pushBuffer (const juce::AudioBuffer<float>& block, int newSamplesPerLevel) noexcept
{
    samplesPerLevel.store (newSamplesPerLevel, relaxed);

    const auto n = juce::jmin (block.getNumChannels(), channels.size());
    if (n == 0 || block.getNumSamples() == 0)
        return;

    for (int c = 0; c < n; ++c)
        channels.getUnchecked (c)->push (block.getReadPointer (c), block.getNumSamples());
}

// Visits every channel without stopping at the first change, so each one's record of what is shown
// stays current. The first call reports a change, as shownPosition starts at -1. After a sound,
// changes go on until silence has filled the ring: 1024 entries of 256 samples are 262144 samples,
// about 6 seconds at 44100 Hz.
bool AudioVisualiserComponent::pictureChanged()
{
    bool changed = false;
    for (auto* channel : channels)
    {
        const auto position = channel->writePosition.load();
        const bool moved = position != channel->shownPosition;
        if (! moved && ! channel->lookAgain)
            continue;
        // Taken before the entries are read, so a move during the scan is noticed at the next
        // call.
        channel->shownPosition = position;

        std::optional<std::pair<float, float>> range;
        const auto* ring = channel->levels.get();
        if (channel->size > 0)
        {
            // Compares all entries with the first; one that differs empties range, which ends the
            // loop and counts as a change.
            range.emplace (ring[0].start.load (relaxed), ring[0].end.load (relaxed));
            for (int i = 1; i < channel->size && range; ++i)
                if (ring[(size_t) i].start.load (relaxed) != range->first || ring[(size_t) i].end.load (relaxed) != range->second)
                    range.reset();
        }

        // Scrolled entries that all hold the range shown draw the same band as before. The
        // newest entry is stored just after its position moves, so a move kept this way is
        // looked at once more.
        const bool same = range && channel->shownRange && *range == *channel->shownRange;
        channel->lookAgain = moved && same;
        changed = changed || ! same;
        channel->shownRange = range;
    }
    return changed;
}

// pictureChanged comes first in the condition so that its record advances even while the component
// is transparent.
bool AudioVisualiserComponent::repaintIfChanged()
{
    // Fully transparent, the component draws nothing; making it visible again repaints it.
    if (pictureChanged() && getAlpha() > 0.0f)
    {
        repaint();
        return true;
    }
    return false;
}

void AudioVisualiserComponent::timerCallback()
{
    // An entry still being written is looked at again by the rest's look.
    pictureRest.tick();
}

//==============================================================================
void AudioVisualiserComponent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);

    const auto numChannels = channels.size();
    if (numChannels == 0)
        return;

    auto area = getLocalBounds().toFloat();
    const auto stripHeight = area.getHeight() / (float) numChannels;
    // The position is read once per channel, so an entry pushed during painting cannot shift the
    // path halfway through.
    for (auto* channel : channels)
        paintChannel (g, area.removeFromTop (stripHeight), channel->levels.get(), channel->size,
                      channel->writePosition.load (relaxed));
}

void AudioVisualiserComponent::paintChannel (juce::Graphics& g, juce::Rectangle<float> strip, const Level* ring,
                                             int numLevels, int newest)
{
    if (g.getClipBounds().isEmpty() || numLevels < 1)
        return;

    auto path = channelPath (ring, numLevels, newest);
    // Three corners fix the mapping: ring x 0 to the left edge, x numLevels to the right, y -1 to
    // the top and 1 to the bottom. In a strip 100 high, a sample of 0.5 has y -0.5 and lands 25
    // below the top.
    path.applyTransform (juce::AffineTransform::fromTargetPoints (0.0f, -1.0f, strip.getX(), strip.getY(),
                                                                  (float) numLevels, -1.0f, strip.getRight(), strip.getY(),
                                                                  0.0f, 1.0f, strip.getX(), strip.getBottom()));
    if (path.isEmpty())
        return;

    // The gradient spans the height of the drawn band, not of the strip, so a quiet signal still
    // shows both colours in full.
    const auto bounds = path.getBounds();
    g.setGradientFill (juce::ColourGradient (waveformTopColour, 0.0f, bounds.getY(),
                                             waveformBottomColour, 0.0f, bounds.getBottom(), false));
    g.fillPath (path);
}

juce::Path AudioVisualiserComponent::channelPath (const Level* ring, int n, int newest)
{
    juce::Path path;
    if (n < 1)
        return path;

    path.preallocateSpace (4 * n + 8);
    // With n 4 and newest 2, i from 0 to 3 reads entries 2, 3, 0, 1: the newest, then the oldest
    // onwards.
    const auto at = [&] (int i) -> const Level& { return ring[(size_t) ((newest + i) % n)]; };

    for (int i = 0; i < n; ++i)
    {
        const auto e = at (i).end.load (relaxed);
        // Negated because y grows downwards. Silence becomes a band 0.02 thick, as a path without
        // area would fill nothing.
        const auto y = e == 0.0f ? -0.01f : -e;
        if (i == 0)
            path.startNewSubPath (0.0f, y);
        else
            path.lineTo ((float) i, y);
    }
    // The lower edge runs back from right to left, so closing the path joins both edges into one
    // outline.
    for (int i = n; --i >= 0;)
    {
        const auto s = at (i).start.load (relaxed);
        path.lineTo ((float) i, s == 0.0f ? 0.01f : -s);
    }
    path.closeSubPath();
    return path;
}
}
