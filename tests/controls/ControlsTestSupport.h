#pragma once

// Small fixtures of the control tests: what the host hears, pictures with known content.

#include <support/GuiTestKit.h>
#include <support/MessageDispatch.h>
#include <support/TestFactory.h>

#include <core/controls/include_brivane_controls.h>

namespace brivane::test
{
    // What a host hears of one parameter: "change" (with the normalised value), "begin"
    // and "end" of gestures, in order.
    class HostRecorder : private juce::AudioProcessorListener
    {
    public:
        HostRecorder (juce::AudioProcessor& p, juce::AudioProcessorParameter& watched)
            : processor (p), index (watched.getParameterIndex())
        {
            processor.addListener (this);
        }

        ~HostRecorder() override { processor.removeListener (this); }

        juce::StringArray events;
        std::vector<float> values;

        int count (const juce::String& event) const
        {
            int n = 0;
            for (const auto& e : events)
                n += e == event ? 1 : 0;
            return n;
        }

        void clear()
        {
            events.clear();
            values.clear();
        }

    private:
        void audioProcessorParameterChanged (juce::AudioProcessor*, int i, float value) override
        {
            if (i == index)
            {
                events.add ("change");
                values.push_back (value);
            }
        }
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int i) override
        {
            if (i == index)
                events.add ("begin");
        }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int i) override
        {
            if (i == index)
                events.add ("end");
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        juce::AudioProcessor& processor;
        const int index;
    };

    // A vertical filmstrip whose frame k is filled with the colour frameColour (k).
    inline juce::Colour frameColour (int k) { return juce::Colour ((juce::uint8) k, (juce::uint8) (255 - k), 40); }

    inline juce::Image filmstrip (int width, int frameHeight, int frames)
    {
        juce::Image strip (juce::Image::ARGB, width, frameHeight * frames, true);
        juce::Graphics g (strip);
        for (int k = 0; k < frames; ++k)
        {
            g.setColour (frameColour (k));
            g.fillRect (0, k * frameHeight, width, frameHeight);
        }
        return strip;
    }

    inline juce::Image solidImage (int width, int height, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        image.clear (image.getBounds(), colour);
        return image;
    }

    // An SVG document: a w x h rectangle filled with the colour.
    inline std::unique_ptr<juce::XmlElement> svgRect (int w, int h, juce::Colour colour)
    {
        return juce::parseXML ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + juce::String (w) + "\" height=\""
                               + juce::String (h) + "\" viewBox=\"0 0 " + juce::String (w) + " " + juce::String (h)
                               + "\"><rect x=\"0\" y=\"0\" width=\"" + juce::String (w) + "\" height=\"" + juce::String (h)
                               + "\" fill=\"#" + colour.toDisplayString (false) + "\"/></svg>");
    }

    inline juce::Colour pixel (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y); }

    // Pictures drawn through a transform (drawings, stretched images) may miss full
    // coverage by a step or two at their edges.
    #define EXPECT_COLOUR(actual, expected)                                                             \
        EXPECT_TRUE (::brivane::test::sameColour ((actual), (expected), 3))                           \
            << (actual).toDisplayString (true) << " instead of " << (expected).toDisplayString (true)

    // The normalised value a parameter holds.
    inline float normalised (TestCore& core, const juce::String& id) { return core.parameter (id).getValue(); }

    // Sets a parameter the way a host does.
    inline void hostSets (TestCore& core, const juce::String& id, float normalisedValue)
    {
        core.parameter (id).setValueNotifyingHost (normalisedValue);
    }
}
