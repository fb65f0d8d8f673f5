#include <framework/qvt/controls/QVTEditorFont.h>
#include <framework/qvt/controls/QVTSlider.h>
#include <products/revalo/editor/RevaloLookAndFeel.h>

#include <gtest/gtest.h>

// The knobs' value bubbles write in the built-in mono face at the look's popup height,
// which JUCE keeps within 0.1 ... 10000.
TEST (RevaloLookAndFeel, BubbleFontIsTheBuiltInMonoFaceAtThePopupHeight)
{
    RevaloLookAndFeel look ("NOT_REGISTERED", 101);
    juce::QVTSlider knob;

    const struct { float height, expected; } cases[] { { 15.0f, 15.0f }, { 17.0f, 17.0f }, { 0.0f, 0.1f }, { 20000.0f, 10000.0f } };
    for (const auto& c : cases)
    {
        look.popupFontHeight = c.height;
        const auto font = look.getSliderPopupFont (knob);
        EXPECT_EQ (font.getHeight(), c.expected) << c.height;
        EXPECT_EQ (font.getTypefacePtr(), qvt::editorTypeface()) << c.height;
    }
    EXPECT_EQ (qvt::editorTypeface()->getName(), "JetBrains Mono");
    EXPECT_EQ (qvt::editorTypeface()->getStyle(), "Regular");
    // The base look writes in the default face.
    EXPECT_NE (look.juce::QVTLookAndFeel::getSliderPopupFont (knob).getTypefacePtr(), qvt::editorTypeface());
}

// Every look shares one typeface, and its glyphs are those of a mono face.
TEST (RevaloLookAndFeel, OneMonoTypefaceForTheProcess)
{
    EXPECT_EQ (qvt::editorTypeface(), qvt::editorTypeface());
    const auto font = qvt::editorFont (17.0f);
    EXPECT_EQ (font.getTypefacePtr(), qvt::editorTypeface());
    EXPECT_FLOAT_EQ (font.getStringWidthFloat ("1111"), font.getStringWidthFloat ("WWWW"));
    EXPECT_GT (font.getStringWidthFloat ("W"), 5.0f);
}
