// The editor's plugin.settings as the reader takes it from the file and writes it back.
#include <framework/qvt/editor/QVTPluginSettings.h>
#include <support/TestFolders.h>

#include <gtest/gtest.h>

namespace
{
    class PluginSettings : public ::testing::Test
    {
    protected:
        void write (const juce::String& text) const
        {
            const auto file = QVTPluginSettings::defaultFile();
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            ASSERT_TRUE (file.replaceWithText (text));
        }

        static juce::String singleLine (const juce::XmlElement& xml)
        {
            return xml.toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
        }

        brivane::test::ScopedXdgFolders folders;
    };
}

// A value tree holds no text: text and CDATA go wherever they stand (first, between, last,
// nested, alone), and every element and attribute stays, in its order, also when written back.
TEST_F (PluginSettings, TextInAnyPositionIsDroppedAndEveryElementAndAttributeKept)
{
    write ("<prefs colour=\"blue\">first<gui size=\"1\" other=\"x\"/>between<![CDATA[<not an element>]]>"
           "<extra a=\"1\">inner<deep/>tail<deeper b=\"2\"><![CDATA[alone]]></deeper><last/>end</extra>last</prefs>");
    const juce::String kept ("<prefs colour=\"blue\"><gui size=\"1\" other=\"x\"/>"
                             "<extra a=\"1\"><deep/><deeper b=\"2\"/><last/></extra></prefs>");

    QVTPluginSettings settings;
    EXPECT_EQ (settings.getGuiSize (-1), 1);
    EXPECT_EQ (singleLine (*settings.settings.createXml()), kept);

    settings.writeToFile();
    const auto written = juce::parseXML (QVTPluginSettings::defaultFile());
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (singleLine (*written), kept);
}

// The largest settings file: a text piece before each of many elements.
TEST_F (PluginSettings, AFileOfManyTextPiecesKeepsEveryElement)
{
    constexpr int pieces = 116000;
    write ("<settings><gui size=\"1\"/>" + juce::String::repeatedString ("&amp;<x/>", pieces) + "</settings>");

    QVTPluginSettings settings;
    EXPECT_EQ (settings.getGuiSize (-1), 1);
    ASSERT_EQ (settings.settings.getNumChildren(), pieces + 1);
    int plain = 0;
    for (const auto& child : settings.settings)
        plain += child.hasType ("x") && child.getNumProperties() == 0 && child.getNumChildren() == 0 ? 1 : 0;
    EXPECT_EQ (plain, pieces);
}
