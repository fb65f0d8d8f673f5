#include <gtest/gtest.h>
#include <platform/SafeXml.h>
#include <support/HostileInput.h>
#include <support/RealtimeCheck.h>
#include <support/SpecialFiles.h>
#include <support/TestFolders.h>
#include <platform/programs/XmlCanonical.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace juce
{
    // The bytes the parser's searches that found no end read on this thread (counted by the
    // corrected copy) since the last reset.
    int64 brivaneXmlFailedSearchBytesSince (bool reset);
}

using namespace brivane;

namespace
{
    juce::String repeated (const char* piece, int times)
    {
        std::string s;
        for (int i = 0; i < times; ++i)
            s += piece;
        return juce::String::fromUTF8 (s.data(), (int) s.size());
    }

    juce::String nested (int depth, const juce::String& inner = {})
    {
        return repeated ("<a>", depth) + inner + repeated ("</a>", depth);
    }
}

TEST (SafeXml, ParsesOrdinaryDocuments)
{
    auto xml = xml::parse (juce::String ("<?xml version=\"1.0\"?>\n<Root a=\"1\"><Child/></Root>"));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Root");
    EXPECT_EQ (xml->getIntAttribute ("a"), 1);

    EXPECT_NE (xml::parse (nested (xml::maxNestingDepth())), nullptr);
}

TEST (SafeXml, RefusesDeepOrBrokenDocumentsWithoutCrashing)
{
    EXPECT_EQ (xml::parse (nested (xml::maxNestingDepth() + 1)), nullptr);
    EXPECT_EQ (xml::parse (nested (100000)), nullptr);
    EXPECT_EQ (xml::parse (juce::String ("<a><b></a>")), nullptr);
    EXPECT_EQ (xml::parse (juce::String ("not xml at all")), nullptr);
    EXPECT_EQ (xml::parse (juce::String()), nullptr);

    // Unclosed opening tags, as a truncated chunk might hold.
    EXPECT_EQ (xml::parse (repeated ("<a>", 100000)), nullptr);

    // A reference cut off by the end, in a value and in text (JUCE's parser stepped over
    // the terminator: a sanitizer or valgrind sees it read on).
    EXPECT_EQ (xml::parse (juce::String ("<a v=\"&#x")), nullptr);
    EXPECT_EQ (xml::parse (juce::String ("<a>&#x")), nullptr);
}

// Attribute values and text made of entities, every kind in both letter cases where JUCE
// reads them so, hand-written and as JUCE's writer writes any text (every character beyond
// ASCII and every control character as a reference). They decode as they always have, and
// what the parse allocates stays in proportion to the document: it grew with the square of
// the number of entities in a value, and the time with it.
TEST (SafeXml, EntitiesDecodeAsBeforeAndCostInProportionToTheDocument)
{
    constexpr int pieces = 2000;
    const juce::String handWritten ("&lt;&amp;&quot;&apos;&gt;&#233;&#x41;&LT;&Amp;&#X42;&#1;&#9;x&#0;&#8364;&#x1F600;");
    const auto handDecoded = juce::String::fromUTF8 ("<&\"'>\xc3\xa9" "A<&B\x01\tx\xe2\x82\xac\xf0\x9f\x98\x80");

    juce::String anyText;
    for (juce::juce_wchar c = 1; c < 0x180; ++c)
        if (c != '\r') // JUCE's writer leaves it as it is in text, and the parser reads it as a line feed
            anyText += juce::String::charToString (c);
    anyText += juce::String::fromUTF8 ("\xe4\xb8\xad\xe6\x96\x87\xf0\x9f\x8e\xb5");

    juce::XmlElement written ("a");
    written.setAttribute ("v", repeated (anyText.toRawUTF8(), pieces / 10));
    written.addTextElement (repeated (anyText.toRawUTF8(), pieces / 10));

    struct Case { const char* what; juce::String document, decoded; };
    const Case cases[] {
        { "hand-written", "<a v=\"" + repeated (handWritten.toRawUTF8(), pieces) + "\">" + repeated (handWritten.toRawUTF8(), pieces) + "</a>",
          repeated (handDecoded.toRawUTF8(), pieces) },
        { "JUCE's writer", written.toString(), repeated (anyText.toRawUTF8(), pieces / 10) },
    };

    for (const auto& c : cases)
    {
        std::unique_ptr<juce::XmlElement> xml;
        std::size_t allocated = 0;
        {
            test::RealtimeScope scope;
            xml = xml::parse (c.document);
            allocated = scope.allocatedBytes();
        }
        ASSERT_NE (xml, nullptr) << c.what;
        EXPECT_TRUE (xml->getStringAttribute ("v") == c.decoded) << c.what;
        EXPECT_TRUE (xml->getAllSubText() == c.decoded) << c.what;
        EXPECT_LE (allocated, 2 * c.document.getNumBytesAsUTF8()) << c.what;
    }
}

namespace
{
    // What Debian's own parser (brivane_xml_reference) reads from each document, in
    // XmlCanonical.h's form; "hangs" when it had used cpuMs of CPU time without ending. With
    // singleLine, the tree written back as Debian's writer writes it (escaped), or "crashes".
    // Four programs share the documents, so that those that hang take their time side by side.
    std::vector<std::string> debianReadings (const std::vector<std::string>& documents, int cpuMs, bool singleLine = false)
    {
        constexpr size_t parts = 4;
        juce::TemporaryFile lists[parts];
        juce::ChildProcess references[parts];

        for (size_t part = 0; part < parts; ++part)
        {
            std::string lines;
            for (auto i = part; i < documents.size(); i += parts)
                lines += test::escapedLine (documents[i]) + "\n";

            const auto list = lists[part].getFile();
            juce::StringArray arguments { BRIVANE_XML_REFERENCE, juce::String (cpuMs), list.getFullPathName() };
            if (singleLine)
                arguments.add ("single-line");
            if (! list.replaceWithData (lines.data(), lines.size())
                 || ! references[part].start (arguments, juce::ChildProcess::wantStdOut))
                return {};
        }

        std::vector<std::string> readings (documents.size());
        size_t read = 0;
        for (size_t part = 0; part < parts; ++part)
        {
            std::istringstream output (references[part].readAllProcessOutput().toStdString());
            auto i = part;
            for (std::string line; i < documents.size() && std::getline (output, line); i += parts, ++read)
                readings[i] = line;
        }
        return read == documents.size() ? readings : std::vector<std::string>();
    }

    std::string ourReading (const std::string& document)
    {
        return test::canonicalXml (xml::parse (juce::String::fromUTF8 (document.data(), (int) document.size())).get());
    }

    std::string times (const std::string& piece, int count)
    {
        std::string s;
        for (int i = 0; i < count; ++i)
            s += piece;
        return s;
    }
}

// A construct left open at the bottom of a deep document: JUCE's parser searched the rest of
// the text for its end again at every enclosing level (256 levels over 8 MiB took seconds;
// brivane_xml_bench has the times). Every shape reads as Debian's JUCE reads it, and the
// searches that find no end read the text once in all.
TEST (SafeXml, ConstructsLeftOpenInDeepDocumentsReadAsBeforeAndAreSearchedOnce)
{
    const auto deep = times ("<a>", xml::maxNestingDepth());
    constexpr int n = 4096;

    struct Shape { const char* what; std::string document; bool accepted; };
    const Shape shapes[] {
        { "end tag without '>'",                deep + "</" + times ("x", n), true },
        { "end tag without '>' after text",     deep + "t</" + times ("x", n), true },
        { "comments left open",                 deep + times ("<!--", n), false },
        { "text, then comments left open",      deep + "t" + times ("<!--", n), false },
        { "instructions left open",             deep + times ("<?", n), false },
        { "text, then instructions left open",  deep + "t" + times ("<?", n), false },
        { "comments left open in a tag",        deep + "<b " + times ("<!--", n), false },
        { "instructions left open in a tag",    deep + "<b " + times ("<?", n), false },
        { "'&' without ';' in text",            deep + times ("&x", n), false },
        { "'&' without ';' in a value",         deep + "<b v=\"" + times ("&x", n), false },
        { "value left open",                    deep + "<b v=\"" + times ("x", n), false },
        { "CDATA section left open",            deep + "<![CDATA[" + times ("x", n), false },
        { "tag left open",                      deep + "<b" + times (" x=\"1\"", n), false },
        { "text left open",                     deep + times ("x", n), false },
        { "'<' and white space to the end",     deep + "<" + times (" ", n), false },
        { "header left open",                   "<?xml" + times (" x", n), false },
    };

    std::vector<std::string> documents;
    for (const auto& shape : shapes)
        documents.push_back (shape.document);
    const auto debian = debianReadings (documents, 60000);
    ASSERT_EQ (debian.size(), documents.size());

    for (size_t i = 0; i < documents.size(); ++i)
    {
        juce::brivaneXmlFailedSearchBytesSince (true);
        const auto ours = ourReading (documents[i]);
        EXPECT_EQ (ours, debian[i]) << shapes[i].what;
        EXPECT_EQ (ours != "refused", shapes[i].accepted) << shapes[i].what;
        EXPECT_LE (juce::brivaneXmlFailedSearchBytesSince (false), (juce::int64) documents[i].size()) << shapes[i].what;
    }
}

namespace
{
    // How deep the tree of a canonical reading goes (0 for "refused").
    int canonicalDepth (const std::string& reading)
    {
        int depth = 0, deepest = 0;
        bool quoted = false;
        for (size_t i = 0; i < reading.size(); ++i)
        {
            const auto c = reading[i];
            if (c == '\\')
                ++i;
            else if (c == '"')
                quoted = ! quoted;
            else if (! quoted && c == '<')
                deepest = std::max (deepest, reading.compare (i, 3, "</>") == 0 ? depth-- : ++depth);
        }
        return deepest;
    }

    // What our parser must read of a document that Debian's reads as `debian`: the same tree
    // where that tree keeps within the nesting limit, nothing where it goes deeper.
    std::string withinTheLimit (const std::string& debian)
    {
        return canonicalDepth (debian) > xml::maxNestingDepth() ? std::string ("refused") : debian;
    }

    // Our readings of the documents, each parsed in a child process so that a parse that
    // overflows the stack fails the test; empty when the child did not end well.
    std::vector<std::string> ourReadingsApart (const std::vector<std::string>& documents)
    {
        juce::TemporaryFile oursFile;
        const auto status = test::exitStatusWithin (120000, [&]
        {
            std::string lines;
            for (const auto& document : documents)
                lines += ourReading (document) + "\n";
            return oursFile.getFile().replaceWithData (lines.data(), lines.size()) ? 0 : 1;
        });
        if (status != std::optional<int> (0))
            return {};

        std::vector<std::string> readings;
        std::istringstream lines (oursFile.getFile().loadFileAsString().toStdString());
        for (std::string line; std::getline (lines, line);)
            readings.push_back (line);
        return readings;
    }
}

// The parser counts its own nesting: a quote, an apostrophe or another stray character where
// no attribute can start ends that tag and the parser reads on, so whatever follows nests,
// and a guard that skipped quoted text beside the parser counted none of it (30,000 levels
// behind "<x\"" ended the host at every load of such a settings file). Near the limit every
// shape reads as Debian's JUCE reads it where that tree keeps within the limit and gives
// nothing where it goes deeper; far past it, nothing, without a crash.
TEST (SafeXml, NoTreeComesOutDeeperThanTheLimitWhateverTheTextLooksLike)
{
    const auto limit = xml::maxNestingDepth();
    const std::string strays[] { "", "<x\"", "<x'", "<x y=\"1\"z\"", "<x y='1'z'", "<x y=\"1\"", "<x y=", "<x =\"",
                                 "<x y", "<x ?", "<x <", "<x !", "<x /", "<x y=\"1\"/z>", "<x\x01", "<x \xc3\xa9",
                                 "<\"", "< x'", "<x>&", "<x>]]>", "<x>-->", "<x>?>", "</x \"" };

    struct Shape { std::string what, document; };
    std::vector<Shape> near, far;
    for (const auto& stray : strays)
    {
        const auto open = [&] (int n) { return "<PROPERTIES>" + stray + times ("<a>", n); };
        const auto closed = [&] (int n) { return open (n) + "t" + times ("</a>", n) + "</PROPERTIES>"; };
        for (const int n : { limit - 3, limit - 2, limit - 1, limit, limit + 1, limit + 40 })
        {
            near.push_back ({ test::escapedLine (stray) + ", " + std::to_string (n) + " left open", open (n) });
            near.push_back ({ test::escapedLine (stray) + ", " + std::to_string (n) + " closed", closed (n) });
        }
        far.push_back ({ test::escapedLine (stray) + ", 30000 left open", open (30000) });
        far.push_back ({ test::escapedLine (stray) + ", 30000 closed", closed (30000) });
    }

    std::vector<std::string> documents;
    for (const auto& shape : near)
        documents.push_back (shape.document);
    for (const auto& shape : far)
        documents.push_back (shape.document);
    const auto debian = debianReadings (std::vector<std::string> (documents.begin(), documents.begin() + (std::ptrdiff_t) near.size()), 60000);
    ASSERT_EQ (debian.size(), near.size());
    const auto ours = ourReadingsApart (documents);
    ASSERT_EQ (ours.size(), documents.size()) << "a parse ended the process";

    for (size_t i = 0; i < near.size(); ++i)
        EXPECT_EQ (ours[i], withinTheLimit (debian[i])) << near[i].what;
    // Far past it: nothing, or what came before a tag that ended the document.
    for (size_t i = 0; i < far.size(); ++i)
        EXPECT_LE (canonicalDepth (ours[near.size() + i]), 1) << far[i].what;

    // Trees at the limit still read.
    EXPECT_EQ (canonicalDepth (ourReading ("<PROPERTIES>" + times ("<a>", limit - 1) + times ("</a>", limit - 1) + "</PROPERTIES>")), limit);
}

// Documents drawn at random: elements opened and closed around the limit, with markup pieces
// and stray characters between them (in text and inside tags): every reading is Debian's where
// that keeps within the limit, nothing where it goes deeper, and nothing deeper comes out.
TEST (SafeXml, RandomMarkupReadsAsDebianWithinTheLimitAndNeverDeeper)
{
    const char* const pieces[] { "\"", "'", "=", ">", "/>", "/", "t", " ", "&amp;", "&lt;", "&#65;", "&", ";", "<!--c-->",
                                 "<![CDATA[<a>]]>", "<b/>", "<c d=\"1\"/>", "<x\"", "<y'", "<z y=\"1\"w\"", "<!", "?",
                                 "\xc3\xa9", "<e f='g'>", "</e>", "<!--", "-->" };
    juce::Random random (68);
    std::vector<std::string> documents;
    for (int i = 0; i < 400; ++i)
    {
        std::string document ("<r>");
        int open = 1;
        for (int steps = 300 + random.nextInt (1200); --steps >= 0;)
        {
            const auto r = random.nextFloat();
            if (r < 0.45f)
                document += "<a>", ++open;
            else if (r < 0.65f && open > 1)
                document += "</a>", --open;
            else if (r < 0.656f)
                document += pieces[random.nextInt ((int) std::size (pieces))];
            else
                document += "t";
        }
        documents.push_back (document + times ("</a>", open - 1) + "</r>");
    }

    const auto debian = debianReadings (documents, 10000);
    ASSERT_EQ (debian.size(), documents.size());
    const auto ours = ourReadingsApart (documents);
    ASSERT_EQ (ours.size(), documents.size()) << "a parse ended the process";

    int deeperThanTheLimit = 0, read = 0;
    for (size_t i = 0; i < documents.size(); ++i)
    {
        EXPECT_LE (canonicalDepth (ours[i]), xml::maxNestingDepth()) << test::escapedLine (documents[i]);
        if (debian[i] != "hangs")
            EXPECT_EQ (ours[i], withinTheLimit (debian[i])) << test::escapedLine (documents[i]);
        deeperThanTheLimit += canonicalDepth (debian[i]) > xml::maxNestingDepth() ? 1 : 0;
        read += ours[i] != "refused" ? 1 : 0;
    }
    // The draw reaches past the limit, and within it gives trees, often enough to say something.
    EXPECT_GT (deeperThanTheLimit, 20);
    EXPECT_GT (read, 40);
}

// Entities count as levels too: JUCE's parser expands one inside another by recursion, and an
// entity whose text holds elements reads them at the level of its reference. The parser's
// own callers see the limit without the outside-file reader's refusal of document types.
TEST (SafeXml, EntitiesNestedPastTheLimitGiveNoTreeFromTheParserItself)
{
    const std::vector<std::string> documents {
        "<!DOCTYPE x [<!ENTITY x \"&&x;\">]><PROPERTIES><VALUE name=\"&x;\" val=\"1\"/></PROPERTIES>",
        "<!DOCTYPE r [<!ENTITY d \"" + times ("<a>", 100000) + times ("</a>", 100000) + "\">]><r>&d;</r>",
        "<!DOCTYPE r [<!ENTITY d \"" + times ("<a>", xml::maxNestingDepth()) + "\">]><r>&d;</r>",
    };
    const auto ours = [&]
    {
        juce::TemporaryFile oursFile;
        const auto status = test::exitStatusWithin (60000, [&]
        {
            std::string lines;
            for (const auto& document : documents)
                lines += test::canonicalXml (juce::XmlDocument::parse (juce::String::fromUTF8 (document.data(), (int) document.size())).get()) + "\n";
            return oursFile.getFile().replaceWithData (lines.data(), lines.size()) ? 0 : 1;
        });
        return status == std::optional<int> (0) ? oursFile.getFile().loadFileAsString().toStdString() : std::string ("crashed");
    }();
    EXPECT_EQ (ours, "refused\nrefused\nrefused\n");

    // Within the limit an entity's elements still read.
    const auto shallow = juce::XmlDocument::parse ("<!DOCTYPE r [<!ENTITY d \"<a><b/></a>\">]><r>&d;</r>");
    ASSERT_NE (shallow, nullptr);
    EXPECT_NE (shallow->getChildByName ("a"), nullptr);
}

// Text beside processing instructions, comments and CDATA sections, at the start, middle and
// end of an element and of a nested one, beside white space and several in a row, reads as
// Debian's JUCE reads it. Where Debian's parser never ends (an instruction with text after
// it: the text was rolled back to the instruction, read nothing, and came back to it), ours
// reads the text from past the instruction and what follows it up to the text: as Debian
// reads the same document with that stretch made an empty element, which is then left out.
TEST (SafeXml, TextReadsAsInDebiansJuceAndEndsAfterAnInstruction)
{
    const std::string mark ("<brivane-mark/>");

    struct Case { std::string document, marked; };
    std::vector<Case> cases {
        // Debian's readings: "a"; "text", the child; "a", "c"; a path without the white space.
        { "<r>a<?p?> </r>", {} },
        { "<r>text<?pi?>\n  <child/></r>", {} },
        { "<r>a<?p?> <![CDATA[c]]></r>", {} },
        { "<PROPERTIES><VALUE name=\"lastFolder\">/home/me/My Presets<?editor keep?>\n  </VALUE></PROPERTIES>", {} },
        // Debian's never end.
        { "<r><?x?>a</r>", "<r>" + mark + "a</r>" },
        { "<r><?x y?>text<?z?> more</r>", "<r>" + mark + "text" + mark + "more</r>" },
        { "<r>a <!--c--><?p?>\r\n<?q?>&lt;b</r>", "<r>a <!--c-->" + mark + "&lt;b</r>" },
    };

    enum Kind { text, space, instruction, comment, other };
    struct Piece { Kind kind; const char* text; };
    const std::vector<Piece> pieces {
        { text, "a" }, { text, "x&lt;\r\ny&amp;" }, { space, " \r\n " }, { instruction, "<?p q?>" },
        { comment, "<!--c-->" }, { other, "<![CDATA[d]]>" }, { other, "<e/>" },
    };

    // Each run of white space, comments and instructions that goes on to text is marked
    // from its first instruction on.
    const auto add = [&] (const std::vector<Piece>& content, const std::string& before, const std::string& after)
    {
        std::string document, marked;
        bool hangs = false;
        for (size_t i = 0; i < content.size(); ++i)
        {
            auto end = i + 1;
            if (content[i].kind == instruction)
                while (end < content.size() && content[end].kind != text && content[end].kind != other)
                    ++end;

            std::string stretch;
            for (auto j = i; j < end; ++j)
                stretch += content[j].text;

            const auto beforeText = content[i].kind == instruction && end < content.size() && content[end].kind == text;
            document += stretch;
            marked += beforeText ? mark : stretch;
            hangs = hangs || beforeText;
            i = end - 1;
        }
        cases.push_back ({ before + document + after, hangs ? before + marked + after : std::string() });
    };

    for (const auto& a : pieces)
    {
        add ({ a }, "<r>a<n>", "</n>b</r>");
        for (const auto& b : pieces)
        {
            add ({ a, b }, "<r>a<n>", "</n>b</r>");
            for (const auto& c : pieces)
                add ({ a, b, c }, "<r>", "</r>");
        }
    }

    std::vector<std::string> documents;
    for (const auto& c : cases)
        documents.push_back (c.document);
    for (const auto& c : cases)
        if (! c.marked.empty())
            documents.push_back (c.marked);
    // Each parse of these small documents takes microseconds; one that hangs costs the bound.
    // Under a sanitizer the reference runs many times slower and a fresh child process first
    // copies the sanitizer's shadow pages it writes.
#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
    constexpr int boundCpuMs = 500;
#else
    constexpr int boundCpuMs = 25;
#endif
    const auto debian = debianReadings (documents, boundCpuMs);
    ASSERT_EQ (debian.size(), documents.size());

    // Ours in a child process, so that a parse that never ends fails the test.
    juce::TemporaryFile oursFile;
    const auto status = test::exitStatusWithin (30000, [&]
    {
        std::string lines;
        for (const auto& c : cases)
            lines += ourReading (c.document) + "\n";
        return oursFile.getFile().replaceWithData (lines.data(), lines.size()) ? 0 : 1;
    });
    ASSERT_EQ (status, std::optional<int> (0)) << "our parser did not end on every document";
    std::istringstream oursLines (oursFile.getFile().loadFileAsString().toStdString());

    const auto withoutMarks = [] (std::string reading)
    {
        for (auto at = reading.find ("<brivane-mark></>"); at != std::string::npos; at = reading.find ("<brivane-mark></>"))
            reading.erase (at, std::strlen ("<brivane-mark></>"));
        return reading;
    };

    auto nextMarked = cases.size();
    for (size_t i = 0; i < cases.size(); ++i)
    {
        std::string ours;
        std::getline (oursLines, ours);
        const auto& c = cases[i];

        if (c.marked.empty())
        {
            EXPECT_EQ (ours, debian[i]) << test::escapedLine (c.document);
        }
        else
        {
            EXPECT_EQ (debian[i], "hangs") << test::escapedLine (c.document);
            EXPECT_EQ (ours, withoutMarks (debian[nextMarked++])) << test::escapedLine (c.document);
        }
    }

    const auto stored = xml::parse (juce::String (cases[3].document));
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getChildElement (0)->getAllSubText(), "/home/me/My Presets");
}

// A tree of text and elements mixed, written as single-line text (JUCE's properties-file
// loader and ours keep a value held as an element so): Debian's writer streamed a null
// new-line string for an element after text that has children of its own or long
// attributes, and the process ended. Ours writes every tree on one line, in a child process
// so that a crash fails the test, and every tree Debian writes comes out byte for byte as
// Debian writes it.
TEST (SafeXml, TreesOfTextAndElementsMixedAreWrittenOnOneLine)
{
    const auto& trees = test::mixedContentTrees();
    std::vector<std::string> documents;
    for (const auto& tree : trees)
        documents.push_back (tree.document);

    // One escaped line for each tree, written as it is made: a crash leaves the lines before.
    juce::TemporaryFile oursFile;
    const auto status = test::exitStatusWithin (30000, [&]
    {
        juce::FileOutputStream out (oursFile.getFile());
        for (const auto& document : documents)
        {
            const auto xml = xml::parse (juce::String::fromUTF8 (document.data(), (int) document.size()));
            const auto text = xml == nullptr ? std::string ("refused")
                                             : xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString();
            out << (test::escapedLine (text) + "\n").c_str();
            out.flush();
        }
        return 0;
    });
    std::vector<std::string> ours;
    std::istringstream oursLines (oursFile.getFile().loadFileAsString().toStdString());
    for (std::string line; std::getline (oursLines, line);)
        ours.push_back (line);
    ASSERT_LE (ours.size(), documents.size());
    EXPECT_EQ (status, std::optional<int> (0))
        << "the writer ended the process on " << test::escapedLine (documents[juce::jmin (ours.size(), documents.size() - 1)]);

    const auto debian = debianReadings (documents, 10000, true);
    ASSERT_EQ (debian.size(), documents.size());

    for (size_t i = 0; i < trees.size(); ++i)
    {
        const auto& tree = trees[i];
        const auto expected = test::escapedLine (tree.singleLine.empty() ? tree.document : tree.singleLine);
        if (i < ours.size())
            EXPECT_EQ (ours[i], expected) << test::escapedLine (tree.document);
        EXPECT_EQ (debian[i], tree.debianWritesIt ? expected : "crashes") << test::escapedLine (tree.document);
    }
}

TEST (SafeXml, RefusesDocumentTypesAndKeepsThePredefinedEntities)
{
    const juce::String document ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<Root a=\"1\">\n  <Child b=\"2\"/>\n</Root>\n");
    ASSERT_NE (xml::parse (document), nullptr);

    auto cases = test::withDocumentTypes (document);
    // The 90-byte settings file that crashed every load, and far deeper nesting in an entity
    // than the parser reads in plain text.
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
