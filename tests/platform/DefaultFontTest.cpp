/*
 * Checks that the pinned sans serif holds while the default look and feel changes to another one
 * and back to nullptr.
 */
#include <platform/DefaultFont.h>

#include <gtest/gtest.h>

using namespace brivane;

// Pictures must not depend on which other fonts a machine has.
TEST (DefaultFont, TheDefaultSansSerifIsDejaVuSansOnEveryDefaultLookAndFeel)
{
    platform::pinDefaultSansSerif();
    EXPECT_EQ (juce::Font (13.0f).getTypefacePtr()->getName(), "DejaVu Sans");

    juce::LookAndFeel_V4 productLook;
    platform::setDefaultLookAndFeel (&productLook);
    EXPECT_EQ (juce::Font (12.0f).getTypefacePtr()->getName(), "DejaVu Sans");
    // The style is checked too, as bold text must get the typeface's own Bold.
    EXPECT_EQ (juce::Font (12.0f, juce::Font::bold).getTypefacePtr()->getStyle(), "Bold");

    platform::setDefaultLookAndFeel (nullptr);
    EXPECT_EQ (juce::Font (12.0f).getTypefacePtr()->getName(), "DejaVu Sans");
}
