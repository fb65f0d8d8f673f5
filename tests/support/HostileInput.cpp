/*
 * Builds damaged or awkward test input in two ways: XML text with pieces inserted or replaced, and
 * byte blocks changed at random. The text builders search for '<', '>' and quotes instead of
 * parsing, so their results need not be well-formed; they share the helpers that find the root and
 * the place just inside it. binaryXmlChunk() and textOfBinaryXmlChunk() agree on one chunk layout,
 * which hugeLength() also relies on. The mutators draw from one generator, so a seed repeats its
 * results only when the same calls come in the same order with the same input.
 */
#include "HostileInput.h"

#include <functional>

namespace brivane::test
{
namespace
{
    // Index of the root element's start: after the XML declaration, comments and blanks.
    int rootStart (const juce::String& document)
    {
        int i = 0;
        for (;;)
        {
            // After a declaration or comment, i stands on its "?>" or "-->"; neither holds a '<',
            // so the search goes on from there without stepping past it.
            i = document.indexOfChar (i, '<');
            if (i < 0)
                return 0;
            if (document.substring (i, i + 2) == "<?")
                i = document.indexOf (i, "?>");
            else if (document.substring (i, i + 4) == "<!--")
                i = document.indexOf (i, "-->");
            else
                return i;
            // An unterminated declaration or comment has no root behind it; 0 makes callers work
            // from the start of the document.
            if (i < 0)
                return 0;
        }
    }

    // Puts the type in front of the root and the reference right after the root's start tag
    // (as content of the root; a root written as an empty element gets none).
    juce::String typed (const juce::String& document, const juce::String& type, const juce::String& reference)
    {
        const int start = rootStart (document);
        auto result = document.substring (0, start) + type + document.substring (start);

        // The search starts behind the inserted type, whose own '>' would otherwise be taken for
        // the end of the root's tag.
        const int tagEnd = result.indexOfChar (start + type.length(), '>');
        if (reference.isNotEmpty() && tagEnd > 0 && result[tagEnd - 1] != '/')
            result = result.substring (0, tagEnd + 1) + reference + result.substring (tagEnd + 1);
        return result;
    }
}

namespace
{
    // Index just past the root's start tag (0 when the root has no content).
    int insideRoot (const juce::String& document)
    {
        const int tagEnd = document.indexOfChar (rootStart (document), '>');
        // For "<r><p/></r>" the '>' is at 2 and the result is 3; for "<r/>" the '/' before the '>'
        // gives 0. Testing tagEnd > 0 first keeps the index tagEnd - 1 from going negative.
        return tagEnd > 0 && document[tagEnd - 1] != '/' ? tagEnd + 1 : 0;
    }

    // Collects the pieces in one growing stream, as callers ask for tens of thousands of them.
    juce::String repeated (const juce::String& piece, int times)
    {
        juce::MemoryOutputStream out;
        for (int i = 0; i < times; ++i)
            out << piece;
        return out.toUTF8();
    }

    juce::String insertedInRoot (const juce::String& document, const juce::String& piece)
    {
        // With 0 from insideRoot() the piece lands in front of the whole document, so a caller
        // needs a root with content to get it inside.
        const int at = insideRoot (document);
        return document.substring (0, at) + piece + document.substring (at);
    }

    // A count of 2 gives ` u0="0" u1="1"`. The leading space lets the text follow a tag name
    // directly, and the running number keeps the names distinct, as XML demands within one tag.
    juce::String unknownAttributes (int count)
    {
        juce::MemoryOutputStream attributes;
        for (int i = 0; i < count; ++i)
            attributes << " u" << i << "=\"" << i << "\"";
        return attributes.toUTF8();
    }

    // The attributes go right after the tag name of the root's first child element.
    juce::String onFirstChild (const juce::String& document, const juce::String& attributes)
    {
        // Whatever '<' comes first inside the root is taken for the child, so the document needs a
        // child element there, with no comment or closing tag before it.
        const int child = document.indexOfChar (insideRoot (document), '<');
        if (child < 0)
            return document;
        int nameEnd = child + 1;
        // The name ends at a blank, '/' or '>', so "<p/>" becomes "<p u0="0"/>" and attributes
        // already there follow the new ones.
        while (nameEnd < document.length() && ! juce::CharacterFunctions::isWhitespace (document[nameEnd])
               && document[nameEnd] != '/' && document[nameEnd] != '>')
            ++nameEnd;
        return document.substring (0, nameEnd) + attributes + document.substring (nameEnd);
    }
}

juce::String withUnknownAttributes (const juce::String& document, int count)
{
    return onFirstChild (document, unknownAttributes (count));
}

std::vector<CostlyDocument> costlyShapes (const juce::String& document, int count)
{
    // The root is one level; the XML reader takes 256.
    constexpr int limit = 256, far = 30000;
    // Opens and closes the same number of levels. With the root counted, limit - 1 = 255 pairs
    // reach level 256 and limit pairs reach 257, which is why only the first is marked readable.
    const auto nest = [] (int levels) { return repeated ("<a>", levels) + repeated ("</a>", levels); };

    // A shape whose size decides its cost: made at `size` and ten times smaller.
    const auto sized = [&document] (std::string what, const std::function<juce::String (int)>& piece, int size, bool readable)
    {
        // The smaller twin lets a caller compare costs: 30000 levels against 3000, for example.
        // The division is whole, so a size below 10 repeats nothing in the twin.
        return CostlyDocument { std::move (what), insertedInRoot (document, piece (size)), readable, insertedInRoot (document, piece (size / 10)) };
    };
    // The levels are opened and never closed, and the stray tag before them has no '>' of its own.
    // The inner lambda keeps its own copy of the stray text.
    const auto behind = [] (const juce::String& stray) { return [stray] (int levels) { return stray + repeated ("<a>", levels); }; };

    // In the long tag n sets both measures: 20000 attributes and 20000 * 15 = 300000 name
    // characters, and a tenth of each in the twin. Its title is fixed text, so change it along
    // with the size. The base64 counts stand before the dot, while "AAAA" holds three bytes;
    // 4294967296 is 2^32, which becomes 0 if cut to 32 bits.
    return {
        sized ("nesting behind a quote in a tag", behind ("<x\""), far, false),
        sized ("nesting behind an apostrophe in a tag", behind ("<x'"), far, false),
        sized ("nesting behind a quote after a value", behind ("<x y=\"1\"z\""), far, false),
        sized ("nesting behind a stray character in a tag", behind ("<x ?"), far, false),
        { "nesting at the limit", insertedInRoot (document, nest (limit - 1)), true, {} },
        { "nesting just past the limit", insertedInRoot (document, nest (limit)), false, {} },
        sized ("nesting far past the limit", nest, far, false),
        { std::to_string (count) + " unknown attributes", withUnknownAttributes (document, count), true,
          withUnknownAttributes (document, count / 10) },
        sized (std::to_string (count) + " unknown elements", [] (int n) { return repeated ("<u/>", n); }, count, true),
        sized ("a tag of 300,000 characters with 20,000 attributes",
               [] (int n) { return "<" + repeated ("t", n * 15) + unknownAttributes (n) + "/>"; }, 20000, true),
        { "base64 counts the characters cannot hold",
          onFirstChild (document, " base64:b1=\"2147483647.AAAA\" base64:b2=\"-1.AAAA\" base64:b3=\"99999999999.AAAA\""
                                  " base64:b4=\"4294967296.AAAA\""),
          true, {} },
    };
}

juce::MemoryBlock ChunkMutator::randomBytes()
{
    // The size runs from 0 to 599, so an empty block is a possible result.
    juce::MemoryBlock block ((size_t) random.nextInt (600));
    random.fillBitsRandomly (block.getData(), block.getSize());
    // The magic needs four bytes to fit; the size test comes first, so shorter blocks draw no
    // further number.
    if (block.getSize() >= 4 && random.nextBool())
    {
        const juce::uint32 magic = juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x21324356);
        block.copyFrom (&magic, 0, 4);
    }
    return block;
}

juce::MemoryBlock ChunkMutator::truncated (const juce::MemoryBlock& valid)
{
    // The new size is 0 to size - 1, so at least one byte is lost. The valid block must not be
    // empty, as nextInt() needs a positive bound.
    return juce::MemoryBlock (valid.getData(), (size_t) random.nextInt ((int) valid.getSize()));
}

juce::MemoryBlock ChunkMutator::bitFlipped (const juce::MemoryBlock& valid)
{
    juce::MemoryBlock block (valid);
    auto* bytes = static_cast<juce::uint8*> (block.getData());
    // Positions are drawn independently, so the same bit can flip twice and return to its old
    // value; the result may equal the input.
    for (int flips = 1 + random.nextInt (8); --flips >= 0;)
        bytes[random.nextInt ((int) block.getSize())] ^= (juce::uint8) (1 << random.nextInt (8));
    return block;
}

juce::MemoryBlock ChunkMutator::spliced (const juce::MemoryBlock& valid)
{
    juce::MemoryBlock block (valid);
    const int size = (int) block.getSize();
    const int start = random.nextInt (size);
    // Bounded by what is left after start: with 100 bytes and start 90, the length is 0 to 10. A
    // length of 0 leaves the block unchanged.
    const int length = random.nextInt (juce::jmin (64, size - start) + 1);
    juce::MemoryBlock piece (static_cast<const char*> (valid.getData()) + start, (size_t) length);
    // The place to cut or insert is drawn anew, apart from start. Insertion goes before an
    // existing byte, never after the last one.
    if (random.nextBool())
        block.removeSection ((size_t) random.nextInt (size), (size_t) length);
    else
        block.insert (piece.getData(), piece.getSize(), (size_t) random.nextInt (size));
    return block;
}

juce::MemoryBlock ChunkMutator::hugeLength (const juce::MemoryBlock& valid)
{
    juce::MemoryBlock block (valid);
    // As signed numbers the first three are the largest int, -1 and the smallest int. The last
    // exceeds even the whole block: 20 bytes claim 21, where binaryXmlChunk() would write 11. The
    // random entry is drawn even when another is picked.
    const juce::uint32 lengths[] { 0x7fffffffu, 0xffffffffu, 0x80000000u, (juce::uint32) random.nextInt(),
                                   (juce::uint32) block.getSize() + 1 };
    const auto length = juce::ByteOrder::swapIfBigEndian (lengths[random.nextInt (5)]);
    // Overwrites bytes 4 to 7, behind the magic, so the input must be a chunk with its full 8-byte
    // header.
    block.copyFrom (&length, 4, 4);
    if (random.nextBool())
        block.setSize (block.getSize() - 1); // no terminating zero either
    return block;
}

std::vector<HostileDocument> withDocumentTypes (const juce::String& document)
{
    // Far beyond the 256 levels costlyShapes() works with, though the root itself holds only the
    // short reference "&d;".
    const int depth = 2000;
    const auto nesting = juce::String::repeatedString ("<n>", depth) + juce::String::repeatedString ("</n>", depth);

    return {
        // The doubled ampersand is what makes JUCE's expansion reach the entity's own name.
        { "self-referring entity", typed (document, "<!DOCTYPE r [<!ENTITY x \"&&x;\">]>", "&x;") },
        { "nesting inside an entity", typed (document, "<!DOCTYPE r [<!ENTITY d \"" + nesting + "\">]>", "&d;") },
        { "external document type", typed (document, "<!DOCTYPE r SYSTEM \"r.dtd\">", {}) },
        { "bare document type", typed (document, "<!DOCTYPE r>", {}) },
        { "entity without a document type", typed (document, "<!ENTITY e \"text\">", {}) },
    };
}

juce::String withNonFiniteValue (const juce::String& document, juce::Random& random)
{
    // "1e999" looks like an ordinary number but exceeds a double's range of about 1.8e308, so it
    // reads as infinity.
    static const char* const nonFinite[] { "nan", "-nan", "NaN", "inf", "-inf", "1e999", "-1e999" };
    // The leading space keeps out attributes whose names merely end in "value".
    const juce::String key (" value=\"");

    std::vector<int> positions;
    // Stores where each value's text begins: in `<p value="0.5"/>` the key is at 2 and is 8 long,
    // giving 10, and the closing quote is at 13.
    for (int i = document.indexOf (key); i >= 0; i = document.indexOf (i + 1, key))
        positions.push_back (i + key.length());
    if (positions.empty())
        return document;

    const int start = positions[(size_t) random.nextInt ((int) positions.size())];
    const int end = document.indexOfChar (start, '"');
    if (end < 0)
        return document;
    return document.substring (0, start) + nonFinite[random.nextInt ((int) std::size (nonFinite))] + document.substring (end);
}

juce::String withAllValues (const juce::String& document, const juce::String& value)
{
    const juce::String key (" value=\"");
    auto result = document;
    // Edits happen behind i, so i + 1 remains a valid place to resume in the changed string. The
    // new text is searched too and goes in unescaped, so it must not contain the key or a bare
    // quote.
    for (int i = result.indexOf (key); i >= 0; i = result.indexOf (i + 1, key))
    {
        const int start = i + key.length();
        const int end = result.indexOfChar (start, '"');
        if (end < 0)
            break;
        result = result.substring (0, start) + value + result.substring (end);
    }
    return result;
}

juce::MemoryBlock binaryXmlChunk (const juce::String& text)
{
    juce::MemoryOutputStream out;
    // writeInt() stores the low byte first, which puts the magic's bytes in the order "VC2!".
    out.writeInt (0x21324356);
    out.writeInt (0);
    out << text;
    out.writeByte (0);
    auto block = out.getMemoryBlock();
    // The 9 bytes taken off are magic, length word and closing zero: "<r/>" makes a block of 13
    // and a length of 4. The length counts UTF-8 bytes, not characters, and replaces the 0 written
    // as a placeholder.
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) block.getSize() - 9);
    block.copyFrom (&length, 4, 4);
    return block;
}

juce::String textOfBinaryXmlChunk (const juce::MemoryBlock& chunk)
{
    // Nine bytes are a chunk with empty text, so returning an empty string is right for that size
    // as well.
    if (chunk.getSize() <= 9 || juce::ByteOrder::littleEndianInt (chunk.getData()) != 0x21324356)
        return {};
    // The text's extent comes from the block's size and not from the length word, so a chunk with
    // a false length still yields its text. The last byte is dropped as the terminator without
    // being checked.
    return juce::String::fromUTF8 (static_cast<const char*> (chunk.getData()) + 8, (int) chunk.getSize() - 9);
}

const std::vector<MixedContentTree>& mixedContentTrees()
{
    const std::string longValue (65, 'x');
    // Rows that fill the second field show text that changes when written back: the two bytes c3
    // a9 return as "&#233;", CDATA as escaped text, and blanks between elements vanish while those
    // around "t" stay.
    static const std::vector<MixedContentTree> trees {
        { "<a>t<b><c/></b></a>", {}, false },
        { "<a>t<b/>u</a>", {}, true },
        { "<a>t<b>u</b></a>", {}, true },
        { "<a>t<b>u<c/></b></a>", {}, false },
        { "<a>t<b>u<c/>v</b></a>", {}, true },
        { "<a>t<b><c/>u</b></a>", {}, false },
        { "<a>t<b><c/><d/></b></a>", {}, false },
        { "<a><b/>t<c><d/></c></a>", {}, false },
        { "<a>t<b><c/></b>u<d><e/></d>v</a>", {}, false },
        { "<a>t<b>u<c>v<d/>w</c>x</b>y</a>", {}, true },
        { "<a><b/><c><d/>t</c></a>", {}, true },
        // Text further down.
        { "<a><b>t<c><d/></c></b></a>", {}, false },
        { "<a><b><c>t<d><e/></d>u</c></b></a>", {}, false },
        { "<a>t<b><c>u<d><e/></d></c></b></a>", {}, false },
        { "<a><b><c><d>t<e><f/></e></d></c></b></a>", {}, false },
        // Attributes, and attributes past the wrap length of the indented form.
        { "<a>t<b x=\"1\" y=\"2\"><c z=\"3\"/></b>u</a>", {}, false },
        { "<a>t<b x=\"1\" y=\"2\">u<c z=\"3\"/>v</b>w</a>", {}, true },
        { "<a>t<b x=\"" + longValue + "\" y=\"1\"/></a>", {}, false },
        { "<a><b x=\"" + longValue + "\" y=\"1\"/>t</a>", {}, true },
        // Characters written as entities, CDATA, and the indented form a person may write.
        { "<a>t&amp;&lt;<b q=\"&quot;&amp;\"><c/>&gt;</b></a>", {}, false },
        { "<a>\xc3\xa9<b><c/></b></a>", "<a>&#233;<b><c/></b></a>", false },
        { "<a>t<![CDATA[x<y]]><b><c/></b></a>", "<a>tx&lt;y<b><c/></b></a>", false },
        { "<a>\n  t\n  <b>\n    <c/>\n  </b>\n</a>", "<a>\n  t\n  <b><c/></b></a>", false },
    };
    return trees;
}

const std::vector<Utf8Form>& invalidUtf8Forms()
{
    // Each string is built from a literal and would stop at a zero byte, so a new form must not
    // contain one; the overlong zero is spelled c0 80 and is kept whole.
    static const std::vector<Utf8Form> forms {
        { "overlong '\"'", "\xc0\xa2" },
        { "overlong '&'", "\xc0\xa6" },
        { "overlong '<'", "\xc0\xbc" },
        { "overlong zero", "\xc0\x80" },
        { "overlong U+007F", "\xc1\xbf" },
        { "overlong 'A' in three bytes", "\xe0\x81\x81" },
        { "overlong U+07FF in three bytes", "\xe0\x9f\xbf" },
        { "overlong '\"' in four bytes", "\xf0\x80\x80\xa2" },
        { "overlong U+FFFF in four bytes", "\xf0\x8f\xbf\xbf" },
        { "high surrogate", "\xed\xa0\x80" },
        { "low surrogate", "\xed\xbf\xbf" },
        { "surrogate pair", "\xed\xa0\xbd\xed\xb8\x80" },
        { "U+110000", "\xf4\x90\x80\x80" },
        { "lead byte F5", "\xf5\x80\x80\x80" },
        { "five-byte form", "\xf8\x88\x80\x80\x80" },
        { "six-byte form", "\xfc\x84\x80\x80\x80\x80" },
        { "byte FE", "\xfe" },
        { "byte FF", "\xff" },
        { "lone continuation byte", "\x80" },
        { "continuation byte of '\"'", "\xa2" },
        { "two-byte form cut off", "\xc3" },
        { "three-byte form cut off", "\xe2\x82" },
        { "four-byte form cut off", "\xf0\x9f\x8e" },
        { "three-byte form broken by ASCII", "\xe2\x28\xa1" },
    };
    return forms;
}
}
