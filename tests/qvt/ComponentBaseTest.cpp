/*
 * Checks the basic QVT components without opening a window. The tests build small component trees,
 * drive them through their public fields and setters, and then compare fields, bounds or pixels.
 * For painting, a component is rendered into an image in memory that starts fully transparent, so
 * any other pixel was put there by the component. A component therefore needs its size before it
 * is rendered, and its children must be in place before a resize or scale change that should reach
 * them.
 */
#include <framework/qvt/controls/HintClient.h>
#include <framework/qvt/controls/PopupMenuLookAndFeel.h>
#include <framework/qvt/controls/QVTContainers.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    // The image takes the component's current size and is cleared first, so a pixel nobody paints
    // reads as transparent black. Passing false keeps the component's own alpha in effect.
    juce::Image render (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        c.paintEntireComponent (g, false);
        return image;
    }

    // An image without pixels passes for any colour, so the component must have been given a size
    // first.
    bool allPixels (const juce::Image& image, juce::Colour colour)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y) != colour)
                    return false;
        return true;
    }

    // NaN is unequal even to itself, so comparing the floats directly could never match an
    // expected NaN. As text it can match, and a failure prints a readable value.
    std::string scaleText (float s) { return std::isnan (s) ? "NaN" : std::to_string (s); }
}

TEST (QVTComponentBase, ScaleReachesQvtChildrenThatDifferAndStopsAtPlainOrSettledOnes)
{
    juce::QVTComponentBase container, settled, settledChild, unset, unsetChild, plainChild;
    juce::Component plain;

    container.addAndMakeVisible (settled);
    settled.addAndMakeVisible (settledChild);
    container.addAndMakeVisible (unset);
    unset.addAndMakeVisible (unsetChild);
    container.addAndMakeVisible (plain);
    plain.addAndMakeVisible (plainChild);

    settled.componentScale = 2.0f;
    settledChild.componentScale = 1.5f;
    // NaN differs from every number, so this child counts as not yet at the new scale and the walk
    // goes through it.
    unset.componentScale = std::numeric_limits<float>::quiet_NaN();

    container.componentScale = 2.0f;
    container.scaleChanged (2.0f);

    const struct { const char* what; juce::QVTComponentBase& component; float expected; } cases[] {
        { "a child already at the scale",           settled,      2.0f },
        { "its child, not visited again",           settledChild, 1.5f },
        { "a child at NaN",                         unset,        2.0f },
        { "its child, reached through it",          unsetChild,   2.0f },
        { "a QVT grandchild below a plain child",   plainChild,   1.0f },
    };
    for (const auto& c : cases)
        EXPECT_EQ (scaleText (c.component.componentScale), scaleText (c.expected)) << c.what;
}

TEST (QVTComponentBase, DebugFillPaintsOnlyWithTheMasterSwitch)
{
    juce::QVTComponentBase component;
    component.setSize (20, 10);
    component.setDebugFill (juce::Colour (0xFF008000));
    EXPECT_TRUE (component.debugFill);

    EXPECT_TRUE (allPixels (render (component), juce::Colours::transparentBlack));

    component.debugDrawingEnabled = true;
    const auto image = render (component);
    // The centre is well clear of the border and shows the fill, while the corner shows the
    // outline that lies over it.
    EXPECT_EQ (image.getPixelAt (10, 5), juce::Colour (0xFF008000));
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (0xFFFFFF00)); // the outline
}

TEST (QVTViewContainer, StretchesQvtChildrenLeavesPlainOnesAndPaintsBlackWhenEmpty)
{
    QVTViewContainerComponent container;
    container.setSize (40, 30);
    EXPECT_TRUE (container.isOpaque());
    // The render starts transparent, so opaque black can only come from the container's own
    // painting.
    EXPECT_TRUE (allPixels (render (container), juce::Colour (0xFF000000)));

    juce::QVTComponentBase view;
    juce::Component plain;
    plain.setBounds (3, 4, 5, 6);
    container.addAndMakeVisible (view);
    container.addAndMakeVisible (plain);
    // JUCE calls resized() only when the size really changes, so the new size has to differ from
    // 40 x 30 for the layout to run with both children present.
    container.setSize (87, 61);

    EXPECT_EQ (view.getBounds(), juce::Rectangle<int> (0, 0, 87, 61));
    EXPECT_EQ (plain.getBounds(), juce::Rectangle<int> (3, 4, 5, 6));
}

TEST (QVTHints, AFreshSettableHintClientHasNoHint)
{
    QVT::SettableHintClient client;
    EXPECT_TRUE (client.getHint().isEmpty());
    client.setHint ("Turns it up.");
    EXPECT_EQ (client.getHint(), "Turns it up.");
}

TEST (QVTPopupMenuLook, FontHeightIs32FreshAndJucesSmallestForZero)
{
    QVT::PopupMenuLookAndFeel look;
    EXPECT_EQ (look.getPopupMenuFont().getHeight(), 32.0f);
    // A JUCE font limits its height to at least 0.1, so a zero field still yields a usable font.
    look.fontHeight = 0.0f;
    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), 0.1f);
}
