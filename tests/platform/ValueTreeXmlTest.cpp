#include <gtest/gtest.h>
#include <platform/SafeFile.h>
#include <platform/SafeXml.h>
#include <support/CostComparison.h>
#include <support/RealtimeCheck.h>

#include <climits>

// Value trees to XML and back, and the other readers of outside text the build corrects in
// JUCE: what a state, preset or settings file carried is written again in time in proportion
// to it, a name held twice reads and writes as the tree reads it, base64 counts stay within
// their characters, the indented writer stays in proportion to the tree, and stored paths
// longer than the system opens name no file.
using namespace brivane;

namespace
{
    juce::String attributes (int count)
    {
        juce::MemoryOutputStream out;
        for (int i = 0; i < count; ++i)
            out << " u" << i << "=\"" << i << "\"";
        return out.toUTF8();
    }

    const auto singleLine = juce::XmlElement::TextFormat().singleLine().withoutHeader();
}

// The attributes JUCE's setAttribute would give the element, one property at a time, are
// the ones written, in the same order with the same bytes: plain and binary values, and a
// name set again after the tree was read.
TEST (ValueTreeXml, TreesOfDistinctNamesAreWrittenAsSetAttributeWroteThem)
{
    auto tree = juce::ValueTree::fromXml (*xml::parse (juce::String ("<a x=\"1\" y=\"&lt;2&gt;\" base64:z=\"3.AQID\"><b q=\"\"/><c/></a>")));
    tree.setProperty ("x", 5, nullptr);
    tree.setProperty ("w", 2.5, nullptr);
    tree.getChild (1).setProperty ("r", juce::var (juce::MemoryBlock ("\0\1", 2)), nullptr);

    const std::function<std::unique_ptr<juce::XmlElement> (const juce::ValueTree&)> bySetAttribute = [&] (const juce::ValueTree& t)
    {
        auto element = std::make_unique<juce::XmlElement> (t.getType());
        for (int i = 0; i < t.getNumProperties(); ++i)
        {
            const auto name = t.getPropertyName (i);
            const auto& value = t.getProperty (name);
            if (auto* block = value.getBinaryData())
                element->setAttribute ("base64:" + name.toString(), block->toBase64Encoding());
            else
                element->setAttribute (name, value.toString());
        }
        for (const auto& child : t)
            element->addChildElement (bySetAttribute (child).release());
        return element;
    };

    EXPECT_EQ (tree.createXml()->toString (singleLine), bySetAttribute (tree)->toString (singleLine));
    EXPECT_TRUE (tree.createXml()->toString (singleLine).startsWith ("<a x=\"5\" y=\"&lt;2&gt;\" base64:z=\"3.AQID\" w=\"2.5\">"));
}

// A state from outside keeps the attributes it carried, and each save writes them again: one
// at a time through setAttribute, 400,000 of them took minutes; 40,000, read and written, cost
// about ten times 4,000 (brivane_xml_bench has the times). Larger inputs told less: in a
// heap the larger runs had left scattered, the square of 400,000 cost only 20 times 40,000.
TEST (ValueTreeXml, ManyAttributesAreReadAndWrittenAgainInProportion)
{
    constexpr int count = 40000;
    const auto document = [] (int n) { return "<s><PARAM id=\"p\" value=\"1\"" + attributes (n) + "/></s>"; };
    const auto larger = document (count), smaller = document (count / 10);
    // Each run keeps what it made until the end, so that none works in memory another left
    // scattered (a smaller input read into the holes of a larger one cost twice as much).
    std::vector<std::unique_ptr<juce::XmlElement>> made;
    std::vector<juce::ValueTree> trees;
    EXPECT_TRUE (test::costsInProportion ([&] (bool isLarger)
    {
        return test::processorSecondsOf ([&]
        {
            made.push_back (xml::parse (isLarger ? larger : smaller));
            trees.push_back (juce::ValueTree::fromXml (*made.back()));
            made.push_back (trees.back().createXml());
        });
    }));
    const auto& written = made.back();
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getChildElement (0)->getNumAttributes(), count + 2);
    EXPECT_EQ (written->getChildElement (0)->getStringAttribute ("u" + juce::String (count - 1)), juce::String (count - 1));
}

// Every name the reader meets goes into JUCE's global string pool: 400,000 names the pool has
// not held cost about ten times 40,000 (kept in one sorted array, where each new name moved
// every one after it, they cost 60 times; below 100,000 names the reading itself hid it). The
// pool lets go of the names of each run before the next.
TEST (ValueTreeXml, NamesNewToThePoolAreReadInProportion)
{
    constexpr int count = 400000;
    const auto document = [] (int n) { return "<s" + attributes (n) + "/>"; };
    const auto larger = document (count), smaller = document (count / 10);
    EXPECT_TRUE (test::costsInProportion ([&] (bool isLarger)
    {
        juce::StringPool::getGlobalPool().garbageCollect();
        std::unique_ptr<juce::XmlElement> read;
        const auto seconds = test::processorSecondsOf ([&] { read = xml::parse (isLarger ? larger : smaller); });
        EXPECT_EQ (read->getNumAttributes(), isLarger ? count : count / 10);
        return seconds;
    }));
}

// The XML reader keeps every attribute, a name written twice too; the tree reads the first.
// The tree now holds that one alone, and writes it: writing the last changed the value on
// the next load, and a guard that dropped a value that was not a number let the next one
// through.
TEST (ValueTreeXml, ANameReadTwiceIsKeptOnceAsTheTreeReadsIt)
{
    const auto tree = juce::ValueTree::fromXml (*xml::parse (juce::String (
        "<s><PARAM id=\"a\" value=\"0.25\" value=\"0.75\"/><PARAM id=\"b\" value=\"nan\" value=\"0.5\"/>"
        "<PARAM id=\"c\" base64:v=\"2.AAE\" v=\"text\"/></s>")));
    EXPECT_EQ (tree.getChild (0).getNumProperties(), 2);
    EXPECT_EQ (tree.getChild (0).createXml()->toString (singleLine), "<PARAM id=\"a\" value=\"0.25\"/>");
    EXPECT_EQ (tree.getChild (2).getNumProperties(), 2);
    EXPECT_NE (tree.getChild (2).getProperty ("v").getBinaryData(), nullptr);

    const auto guarded = xml::withoutNonFiniteValues (tree.createCopy());
    EXPECT_FALSE (guarded.getChild (1).hasProperty ("value"));
    EXPECT_EQ ((double) guarded.getChild (0).getProperty ("value"), 0.25);
}

// A count of JUCE's base64 form sized the block before a character was read: from a
// "base64:" attribute of a settings or preset file, gigabytes, or a throw out of the reader.
TEST (ValueTreeXml, Base64CountsTheCharactersCannotHoldAreRefused)
{
    for (const juce::String text : { "2147483647.AAAA", "-1.AAAA", "99999999999.AAAA", "4294967297.AAAA", "5.AA", ".AAAA", "1x.AA" })
    {
        juce::MemoryBlock block;
        test::RealtimeScope scope;
        EXPECT_FALSE (block.fromBase64Encoding (text)) << text;
        EXPECT_LT (scope.allocatedBytes(), (size_t) 65536) << text;
    }

    // What JUCE writes still reads, an empty block too (compared by their encodings: JUCE
    // compares two empty blocks through memcmp of null pointers).
    const juce::MemoryBlock data ("\x01\x02\x03\x04\x05", 5);
    for (const auto& encoded : { data.toBase64Encoding(), juce::MemoryBlock().toBase64Encoding() })
    {
        juce::MemoryBlock decoded;
        EXPECT_TRUE (decoded.fromBase64Encoding (encoded)) << encoded;
        EXPECT_EQ (decoded.toBase64Encoding(), encoded);
    }

    // As an attribute, such a value stays the text it was.
    const auto tree = juce::ValueTree::fromXml (*xml::parse (juce::String ("<a base64:b=\"2147483647.AAAA\"/>")));
    EXPECT_EQ (tree.getProperty ("base64:b").toString(), "2147483647.AAAA");
}

// Attributes past the wrap length go on lines of their own, lined up under the first: a tag
// longer than the wrap length lines them up as if it were that long, so a long tag of many
// attributes is not written in the square of its size. Tags up to the wrap length are
// written as before.
TEST (ValueTreeXml, WrappedAttributesOfALongTagAreLinedUpWithinTheWrapLength)
{
    const auto format = juce::XmlElement::TextFormat().withoutHeader();
    const auto written = [&format] (const juce::String& tag, int count)
    {
        juce::MemoryOutputStream text;
        text << "<" << tag;
        for (int i = 0; i < count; ++i)
            text << " a" << i << "=\"" << i << "\"";
        text << "/>";
        return xml::parse (text.toUTF8())->toString (format);
    };

    // Nine attributes of seven characters fill the line past 60; the tenth goes under the first.
    EXPECT_EQ (written ("t", 10), "<t a0=\"0\" a1=\"1\" a2=\"2\" a3=\"3\" a4=\"4\" a5=\"5\" a6=\"6\" a7=\"7\" a8=\"8\"\r\n   a9=\"9\"/>\r\n");
    const juce::String sixty (juce::String::repeatedString ("t", 60)), sixtyOne (sixty + "t");
    EXPECT_TRUE (written (sixty, 10).endsWith ("\r\n" + juce::String::repeatedString (" ", 62) + "a9=\"9\"/>\r\n"));
    EXPECT_TRUE (written (sixtyOne, 10).endsWith ("\r\n" + juce::String::repeatedString (" ", 62) + "a9=\"9\"/>\r\n"));

    // 300,000 characters and 20,000 attributes: 0.5 MB, not 1.5 GB.
    const auto longTag = written (juce::String::repeatedString ("t", 300000), 20000);
    EXPECT_LT (longTag.getNumBytesAsUTF8(), (size_t) 2 * 1024 * 1024);
    const auto read = xml::parse (longTag);
    ASSERT_NE (read, nullptr);
    EXPECT_EQ (read->getNumAttributes(), 20000);
}

// A stored path names a file only when it is absolute and within what the system opens: the
// text of a longer one costs JUCE's path handling time in the square of its length.
TEST (ValueTreeXml, StoredPathsBeyondWhatTheSystemOpensNameNoFile)
{
    const auto within = "/" + juce::String::repeatedString ("a/", (PATH_MAX - 2) / 2);
    ASSERT_LT (within.getNumBytesAsUTF8(), (size_t) PATH_MAX);
    EXPECT_EQ (platform::fileFromStoredPath (within), juce::File (within));
    EXPECT_EQ (platform::fileFromStoredPath ("relative/preset.brv"), juce::File());
    EXPECT_EQ (platform::fileFromStoredPath ({}), juce::File());

    EXPECT_EQ (platform::fileFromStoredPath ("/" + juce::String::repeatedString ("a", PATH_MAX)), juce::File());

    // JUCE's path handling takes time in the square of a path's "." components: a path of
    // 200,000 of them, refused, costs about ten times one of 20,000, the text made as a reader
    // makes it.
    EXPECT_TRUE (test::costsInProportion ([] (bool larger)
    {
        return test::processorSecondsOf ([larger]
        {
            EXPECT_EQ (platform::fileFromStoredPath ("/" + juce::String::repeatedString ("./", larger ? 200000 : 20000)), juce::File());
        });
    }));
}
