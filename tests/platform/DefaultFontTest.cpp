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
    EXPECT_EQ (juce::Font (12.0f, juce::Font::bold).getTypefacePtr()->getStyle(), "Bold");

    platform::setDefaultLookAndFeel (nullptr);
    EXPECT_EQ (juce::Font (12.0f).getTypefacePtr()->getName(), "DejaVu Sans");
}

// Each editor window makes a look of its own the default. Pinning the face on a fresh look
// would make JUCE drop every cached face and glyph of the process at each opening, and
// the host's heap keep what the refilled caches hold.
TEST (DefaultFont, MakingAFreshLookThatResolvesThePinnedFaceTheDefaultKeepsJUCEsCachedFaces)
{
    struct WindowLook : juce::LookAndFeel_V4
    {
        juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override
        {
            if (auto pinned = platform::pinnedTypefaceFor (font))
                return pinned;
            return LookAndFeel_V4::getTypefaceForFont (font);
        }
    };

    platform::pinDefaultSansSerif();
    const auto cached = juce::Font (13.0f).getTypefacePtr();
    for (int opening = 0; opening < 2; ++opening)
    {
        WindowLook look;
        platform::setDefaultLookAndFeel (&look);
        EXPECT_EQ (juce::Font (13.0f).getTypefacePtr(), cached) << opening;
        EXPECT_EQ (juce::Font (13.0f).getTypefacePtr()->getName(), "DejaVu Sans") << opening;
        platform::setDefaultLookAndFeel (nullptr);
    }
    EXPECT_EQ (juce::Font (13.0f).getTypefacePtr(), cached);
}
