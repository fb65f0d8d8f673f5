/*
 * Supplies the control tests with a parameter state, a log of what the host hears, encoded test
 * pictures and pixel measures. A value set through the processor takes the normal host
 * notification path, so a recorder listening to that processor logs it before the call returns.
 * Film strips are drawn, encoded as PNG into blocks kept for the whole run, and handed to the
 * image loader under a fresh name. The log, the kept blocks and the name counter have no lock, so
 * the helpers are meant for use from one thread.
 */
#include "ControlsTestSupport.h"

#include <framework/qvt/controls/QVTImageLoader.h>

namespace qvt::test
{
namespace
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        using Float = juce::AudioParameterFloat;
        const auto hertz = juce::AudioParameterFloatAttributes().withLabel ("Hz");
        // The skew of 0.25 gives the low end most of the travel: the normalised value 0.5 maps to
        // 0.5^4 = 1/16 of the range, 20 + 19980 / 16, about 1269 Hz.
        const juce::NormalisableRange<float> frequencies (20.0f, 20000.0f, 0.1f, 0.25f);

        juce::AudioProcessorValueTreeState::ParameterLayout parameters;
        parameters.add (std::make_unique<Float> (juce::ParameterID { "paramMix", 1 }, "Mix",
                                                 juce::NormalisableRange<float> (0.0f, 100.0f, 1.0f), 100.0f,
                                                 juce::AudioParameterFloatAttributes().withLabel ("%")));
        parameters.add (std::make_unique<Float> (juce::ParameterID { "paramSplitLow", 1 }, "Split Low", frequencies, 20.0f, hertz));
        parameters.add (std::make_unique<Float> (juce::ParameterID { "paramSplitHigh", 1 }, "Split High", frequencies, 20000.0f, hertz));
        parameters.add (std::make_unique<Float> (juce::ParameterID { "paramLongName", 1 },
                                                 "Band edge of the lower split, in hertz units",
                                                 juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
        return parameters;
    }
}

ControlsProcessor::ControlsProcessor()
    : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      state (*this, nullptr, "QVTControls", layout())
{
}

// Takes a plain value, so 25 on "paramMix" is sent as 0.25. No gesture is opened around it, so a
// recorder logs "change" without "begin" or "end". The id must be one from layout(), as the lookup
// result is dereferenced.
void ControlsProcessor::hostSets (const juce::String& id, float plainValue) const
{
    auto& p = parameter (id);
    p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
}

//==============================================================================
HostRecorder::HostRecorder (juce::AudioProcessor& p, juce::AudioProcessorParameter& watched)
    : processor (p), index (watched.getParameterIndex())
{
    processor.addListener (this);
}

HostRecorder::~HostRecorder()
{
    // The recorder holds a reference to the processor and unregisters here, so the processor has
    // to outlive it.
    processor.removeListener (this);
}

int HostRecorder::count (const juce::String& event) const
{
    int n = 0;
    for (const auto& e : events)
        n += e == event ? 1 : 0;
    return n;
}

// The callbacks add only three texts, so with one "begin" first and one "end" last, whatever lies
// between is a "change". "begin, change, change, end" passes; "begin, end" fails on the size.
bool HostRecorder::oneWholeGesture() const
{
    return events.size() >= 3 && events[0] == "begin" && events[events.size() - 1] == "end"
           && count ("begin") == 1 && count ("end") == 1;
}

void HostRecorder::audioProcessorParameterChanged (juce::AudioProcessor*, int i, float)
{
    // A processor reports all its parameters to each listener, so the other indices are dropped
    // here.
    if (i == index)
        events.add ("change");
}

void HostRecorder::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int i)
{
    if (i == index)
        events.add ("begin");
}

void HostRecorder::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int i)
{
    if (i == index)
        events.add ("end");
}

//==============================================================================
EncodedImage encodedImage (const juce::Image& image)
{
    // Blocks are never removed, and each sits behind its own pointer, so growth of the vector
    // leaves the addresses already handed out valid.
    static std::vector<std::unique_ptr<juce::MemoryBlock>> kept;
    auto block = std::make_unique<juce::MemoryBlock>();
    {
        // The stream may grow the block beyond what is written and trims it when it is destroyed,
        // so this scope must close before the size is read.
        juce::MemoryOutputStream stream (*block, false);
        juce::PNGImageFormat().writeImageToStream (image, stream);
    }
    kept.push_back (std::move (block));
    return { kept.back()->getData(), (int) kept.back()->getSize() };
}

EncodedImage encodedStrip (int width, int frameHeight, int frames, juce::Colour (*colourOf) (int))
{
    juce::Image strip (juce::Image::ARGB, width, frameHeight * frames, true);
    {
        // The scope ends the drawing context before the strip is encoded, so all drawing has
        // reached the image.
        juce::Graphics g (strip);
        for (int k = 0; k < frames; ++k)
        {
            g.setColour (colourOf (k));
            // Frame k starts at k * frameHeight: with frames 10 pixels high, frame 2 fills rows 20
            // to 29.
            g.fillRect (0, k * frameHeight, width, frameHeight);
        }
    }
    return encodedImage (strip);
}

juce::String registerStrip (int width, int frameHeight, int frames, juce::Colour (*colourOf) (int))
{
    static int registered = 0;
    const auto name = "TEST_STRIP_" + juce::String (++registered);
    const auto encoded = encodedStrip (width, frameHeight, frames, colourOf);
    juce::QVTImageLoader::getInstance()->addImage (name, encoded.data, encoded.size);
    return name;
}

// The slider must already have a parent. Unlike addAndMakeVisible, addChildComponent leaves the
// editor's visible flag as it was, so a hidden editor stays hidden.
void moveEditorToParent (juce::Component& slider, juce::TextEditor& editor)
{
    slider.removeChildComponent (&editor);
    slider.getParentComponent()->addChildComponent (editor);
}

std::optional<bool> bubbleOnAQuickReturn (brivane::test::GuiDriver& mouse, juce::Component& away, juce::Point<float> awayPoint,
                                          juce::Component& control, juce::Point<float> over, const double& lastDismissal,
                                          const std::function<bool()>& bubbleShown, int attempts)
{
    // lastDismissal is a reference because the control stamps a new time during each move away,
    // and a copy would go stale. With a stamp of 1000, a look at 1240 is judged, while one at 1260
    // starts another attempt.
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        mouse.move (away, awayPoint);
        if (bubbleShown())
        {
            // This records a failure but does not end the test, so the caller still has to handle
            // the empty result.
            ADD_FAILURE() << "the bubble stayed after the pointer left";
            return std::nullopt;
        }
        mouse.move (control, over);
        // Hovering decided before this look: a return judged here came sooner still.
        if (juce::Time::getMillisecondCounterHiRes() - lastDismissal < 250.0)
            return bubbleShown();
    }
    // An empty result means no return was quick enough to judge, which is different from false,
    // where a quick return showed no bubble.
    return std::nullopt;
}

juce::StringArray menuTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    // The iterator does not descend into submenus, so only the texts of the top level are
    // collected.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
            texts.add (it.getItem().text);
    return texts;
}

juce::Image drawn (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    draw (g);
    return image;
}

// Only alpha counts, not colour: ten opaque pixels give 10, and a half-transparent one adds about
// 0.5. This suits pictures from drawn(), whose untouched pixels add 0.
float columnCoverage (const juce::Image& image, int x)
{
    float sum = 0.0f;
    for (int y = 0; y < image.getHeight(); ++y)
        sum += image.getPixelAt (x, y).getFloatAlpha();
    return sum;
}

float rowCoverage (const juce::Image& image, int y)
{
    float sum = 0.0f;
    for (int x = 0; x < image.getWidth(); ++x)
        sum += image.getPixelAt (x, y).getFloatAlpha();
    return sum;
}
}
