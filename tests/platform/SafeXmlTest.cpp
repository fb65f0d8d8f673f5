#include <gtest/gtest.h>
#include <platform/SafeXml.h>
#include <support/HostileInput.h>
#include <support/TestFolders.h>

#include <string>

using namespace brivane;

namespace
{
    juce::String repeated (const char* piece, int times)
    {
        std::string s;
        for (int i = 0; i < times; ++i)
            s += piece;
        return juce::String (s);
    }

    juce::String nested (int depth, const juce::String& inner = {})
    {
        return repeated ("<a>", depth) + inner + repeated ("</a>", depth);
    }
}

TEST (SafeXml, MeasuresNestingDepth)
{
    struct Case { juce::String text; int limit; bool within; };
    const Case cases[] {
        { nested (3), 3, true },
        { nested (4), 3, false },
        { "<a><b/><b/><b/><b/></a>", 2, true },                      // siblings do not nest
        { "<a x=\"<b><c><d>\"><e/></a>", 2, true },                  // tags inside values
        { "<a x='/>'><b><c/></b></a>", 2, true },                    // '/>' inside a value
        { "<?xml version=\"1.0\"?><!-- <a><a><a> --><a/>", 1, true },
        { "<a><![CDATA[<b><c><d>]]></a>", 1, true },
        { "<!DOCTYPE a [<!ENTITY e \"x\">]><a><b/></a>", 2, true },
        { "<a><b></b><b><c></c></b></a>", 2, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (xml::nestingWithin (c.text, c.limit), c.within) << c.text;
}

TEST (SafeXml, ParsesOrdinaryDocuments)
{
    auto xml = xml::parse (juce::String ("<?xml version=\"1.0\"?>\n<Root a=\"1\"><Child/></Root>"));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Root");
    EXPECT_EQ (xml->getIntAttribute ("a"), 1);

    EXPECT_NE (xml::parse (nested (xml::maxNestingDepth)), nullptr);
}

TEST (SafeXml, RefusesDeepOrBrokenDocumentsWithoutCrashing)
{
    EXPECT_EQ (xml::parse (nested (xml::maxNestingDepth + 1)), nullptr);
    EXPECT_EQ (xml::parse (nested (100000)), nullptr);
    EXPECT_EQ (xml::parse (juce::String ("<a><b></a>")), nullptr);
    EXPECT_EQ (xml::parse (juce::String ("not xml at all")), nullptr);
    EXPECT_EQ (xml::parse (juce::String()), nullptr);

    // Unclosed opening tags, as a truncated chunk might hold.
    EXPECT_EQ (xml::parse (repeated ("<a>", 100000)), nullptr);
}

TEST (SafeXml, RefusesDocumentTypesAndKeepsThePredefinedEntities)
{
    const juce::String document ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<Root a=\"1\">\n  <Child b=\"2\"/>\n</Root>\n");
    ASSERT_NE (xml::parse (document), nullptr);

    auto cases = test::withDocumentTypes (document);
    // The 90-byte settings file that crashed every load, and far deeper nesting in an entity
    // than the nesting guard would let through in plain text.
    cases.push_back ({ "short self reference",
                       "<!DOCTYPE x [<!ENTITY x \"&&x;\">]><PROPERTIES><VALUE name=\"&x;\" val=\"1\"/></PROPERTIES>" });
    cases.push_back ({ "100000 levels inside an entity", "<!DOCTYPE r [<!ENTITY d \"" + nested (100000) + "\">]><r>&d;</r>" });
    cases.push_back ({ "lower-case document type", "<!doctype r><r/>" });

    test::ScopedXdgFolders folders;
    const auto file = folders.root().getChildFile ("typed.xml");
    for (const auto& c : cases)
    {
        EXPECT_EQ (xml::parse (c.text), nullptr) << c.what;
        const auto chunk = test::binaryXmlChunk (c.text);
        EXPECT_EQ (xml::parseBinary (chunk.getData(), (int) chunk.getSize()), nullptr) << c.what;
        ASSERT_TRUE (file.replaceWithText (c.text));
        EXPECT_EQ (xml::parse (file, platform::OutsideFile::settings), nullptr) << c.what;
    }

    // What our own files hold still reads: the five predefined entities, character
    // references, and declarations written inside comments and CDATA sections.
    const auto plain = xml::parse (juce::String ("<!-- <!DOCTYPE x> --><a t=\"&lt;&gt;&amp;&quot;&apos;&#65;&#x42;\">"
                                                 "<![CDATA[<!DOCTYPE y>]]></a>"));
    ASSERT_NE (plain, nullptr);
    EXPECT_EQ (plain->getStringAttribute ("t"), "<>&\"'AB");
    EXPECT_EQ (plain->getAllSubText(), "<!DOCTYPE y>");
}

TEST (SafeXml, RefusesMalformedUtf8)
{
    // A document cut off inside a multi-byte character, as a truncated chunk or file holds.
    const char cutOff[] = { '<', 'a', '>', '\xe2', '\x82' };
    juce::MemoryBlock chunk;
    {
        juce::MemoryOutputStream out (chunk, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) sizeof (cutOff));
        out.write (cutOff, sizeof (cutOff));
    }
    EXPECT_EQ (xml::parseBinary (chunk.getData(), (int) chunk.getSize()), nullptr);

    test::ScopedXdgFolders folders;
    auto file = folders.root().getChildFile ("cut.xml");
    ASSERT_TRUE (file.replaceWithData (cutOff, sizeof (cutOff)));
    EXPECT_EQ (xml::parse (file, platform::OutsideFile::settings), nullptr);

    // Valid multi-byte text still parses, in files with or without a byte-order mark.
    ASSERT_TRUE (file.replaceWithText (juce::String::fromUTF8 ("<a t=\"\xe2\x82\xac\"/>"), false, true));
    auto xml = xml::parse (file, platform::OutsideFile::settings);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("t"), juce::String::fromUTF8 ("\xe2\x82\xac"));

    ASSERT_TRUE (file.replaceWithText ("<u16/>", true, true));
    auto utf16 = xml::parse (file, platform::OutsideFile::settings);
    ASSERT_NE (utf16, nullptr);
    EXPECT_EQ (utf16->getTagName(), "u16");

    ASSERT_TRUE (file.replaceWithData ("", 0));
    EXPECT_EQ (xml::parse (file, platform::OutsideFile::settings), nullptr);
}

TEST (SafeXml, FilesThatAreMissingOrFoldersGiveNothing)
{
    test::ScopedXdgFolders folders;
    EXPECT_EQ (xml::parse (folders.root().getChildFile ("missing.xml"), platform::OutsideFile::settings), nullptr);
    EXPECT_EQ (xml::parse (folders.root(), platform::OutsideFile::settings), nullptr);

    auto file = folders.root().getChildFile ("ok.xml");
    ASSERT_TRUE (file.replaceWithText ("<Ok/>"));
    auto xml = xml::parse (file, platform::OutsideFile::settings);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Ok");
}

TEST (SafeXml, ReadsJuceBinaryFormAndRefusesMalformedChunks)
{
    juce::MemoryBlock block;
    juce::XmlElement element ("State");
    element.setAttribute ("x", 5);
    {
        // The layout JUCE writes: magic, length, text, zero byte.
        const auto text = element.toString (juce::XmlElement::TextFormat().singleLine());
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        out.writeInt (0);
        out << text;
        out.writeByte (0);
        out.flush();
        const auto length = (juce::uint32) (block.getSize() - 9);
        std::memcpy (static_cast<char*> (block.getData()) + 4, &length, 4);
    }

    auto parsed = xml::parseBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (parsed->getIntAttribute ("x"), 5);

    EXPECT_EQ (xml::parseBinary (block.getData(), 8), nullptr);
    EXPECT_EQ (xml::parseBinary (nullptr, 100), nullptr);

    auto wrongMagic = block;
    static_cast<char*> (wrongMagic.getData())[0] ^= 1;
    EXPECT_EQ (xml::parseBinary (wrongMagic.getData(), (int) wrongMagic.getSize()), nullptr);

    auto zeroLength = block;
    std::memset (static_cast<char*> (zeroLength.getData()) + 4, 0, 4);
    EXPECT_EQ (xml::parseBinary (zeroLength.getData(), (int) zeroLength.getSize()), nullptr);

    auto hugeLength = block;
    std::memset (static_cast<char*> (hugeLength.getData()) + 4, 0xff, 4);
    EXPECT_EQ (xml::parseBinary (hugeLength.getData(), (int) hugeLength.getSize()), nullptr);
}
