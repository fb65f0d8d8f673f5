/*
 * Splits a state saved through JUCE's hosting into the plug-in's own chunk and what surrounds it,
 * and builds the byte blocks of VST3 trailers. An envelope holds one saved state and never alters
 * it: chunk() reads the inner bytes, and wrap() returns a new state with other bytes in their
 * place, so one envelope serves any number of replacements. The trailer functions stand apart from
 * the class and use only TreeWriter and the identifier.
 */
#include "StateEnvelope.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace brivane::test
{
const char* formatName (Format f)
{
    return f == Format::vst3 ? "VST3" : f == Format::vst2 ? "VST2" : "LV2";
}

// A state that doesn't parse, lacks the component element or is no longer than the header gives an
// empty block, so callers check the size.
juce::MemoryBlock StateEnvelope::chunk() const
{
    juce::MemoryBlock block;
    switch (format)
    {
        case Format::vst3: // binary XML whose "IComponent" holds the component's state in base64
            if (const auto xml = juce::AudioProcessor::getXmlFromBinary (host.getData(), (int) host.getSize()))
                if (auto* component = xml->getChildByName ("IComponent"))
                    block.fromBase64Encoding (component->getAllSubText());
            break;
        case Format::vst2: // an fxb chunk set: a 160-byte header, then the chunk
            if (host.getSize() > vst2Header)
                block.append (static_cast<const char*> (host.getData()) + vst2Header, host.getSize() - vst2Header);
            break;
        case Format::lv2: // Turtle; the plug-in's state is one quoted string of JUCE's base64 form
            block.fromBase64Encoding (lv2StateText());
            break;
    }
    return block;
}

juce::MemoryBlock StateEnvelope::wrap (const juce::MemoryBlock& chunk) const
{
    juce::MemoryBlock block;
    switch (format)
    {
        case Format::vst3:
            if (auto xml = juce::AudioProcessor::getXmlFromBinary (host.getData(), (int) host.getSize()))
            {
                if (auto* component = xml->getChildByName ("IComponent"))
                {
                    // The old text has to go first: addTextElement appends, and chunk() would read
                    // both texts joined together. The other elements of the XML stay as the host
                    // saved them.
                    component->deleteAllTextElements();
                    component->addTextElement (chunk.toBase64Encoding());
                }
                juce::AudioProcessor::copyXmlToBinary (*xml, block);
            }
            break;
        case Format::vst2:
        {
            block.append (host.getData(), vst2Header);
            block.append (chunk.getData(), chunk.getSize());
            const auto putBigEndian = [&block] (size_t offset, juce::uint32 value)
            {
                const auto swapped = juce::ByteOrder::swapIfLittleEndian (value);
                block.copyFrom (&swapped, offset, 4);
            };
            // Both sizes are big-endian. The first leaves out the eight bytes up to and including
            // itself, so a 100-byte chunk gives 252 at offset 4 and 100 at offset 156, the
            // header's last four bytes.
            putBigEndian (4, (juce::uint32) (vst2Header - 8 + chunk.getSize()));
            putBigEndian (156, (juce::uint32) chunk.getSize());
            break;
        }
        case Format::lv2:
            block = wrapLv2StateText (chunk.toBase64Encoding());
            break;
    }
    return block;
}

juce::MemoryBlock StateEnvelope::wrapWithByteCount (const juce::MemoryBlock& chunk, const juce::String& count) const
{
    // The dot is kept, so "12.abc" with the count "-1" becomes "-1.abc": only the announced size
    // changes.
    return wrapLv2StateText (count + chunk.toBase64Encoding().fromFirstOccurrenceOf (".", true, false));
}

juce::MemoryBlock StateEnvelope::wrapLv2StateText (const juce::String& replacement) const
{
    const auto text = host.toString();
    const auto state = lv2StateText();
    // Searching with both quotes matches a whole string, not part of a longer one; the added 1
    // steps past the opening quote.
    const auto start = text.indexOf ("\"" + state + "\"") + 1;
    const auto wrapped = text.substring (0, start) + replacement + text.substring (start + state.length());
    juce::MemoryBlock block;
    block.append (wrapped.toRawUTF8(), wrapped.getNumBytesAsUTF8());
    return block;
}

juce::String StateEnvelope::lv2StateText() const
{
    // JUCE's base64 form is the byte count, a dot, then the characters.
    const auto text = host.toString();
    for (int quote = text.indexOfChar ('"'); quote >= 0; quote = text.indexOfChar (quote + 1, '"'))
    {
        const auto end = text.indexOfChar (quote + 1, '"');
        if (end < 0)
            break;
        const auto candidate = text.substring (quote + 1, end);
        // The length limit rules out quoted decimals: "0.5" has digits before a dot too, but only
        // three characters.
        if (candidate.upToFirstOccurrenceOf (".", false, false).containsOnly ("0123456789")
            && candidate.containsChar ('.') && candidate.length() > 32)
            return candidate;
        // Continuing from the closing quote makes the loop's step find the next opening one;
        // otherwise the text between two strings would be taken for a string.
        quote = end;
    }
    return {};
}

// Ten bytes of data give 41: 8 zeros, the 10, 8 for the size and 15 for the identifier, written
// without a terminator.
juce::MemoryBlock vst3TrailerOf (const juce::MemoryBlock& data)
{
    juce::MemoryOutputStream out;
    out.writeInt64 (0);
    out.write (data.getData(), data.getSize());
    out.writeInt64 ((juce::int64) data.getSize());
    out << vst3TrailerId;
    return out.getMemoryBlock();
}

std::vector<TrailerShape> trailerShapes()
{
    const auto deep = [] (int levels)
    {
        TreeWriter tree;
        // A tree is its type name, its property count and properties, then its child count and
        // children. Each level here announces one child, and the innermost one's is absent.
        tree.text (vst3TrailerId).count (0).count (1);
        for (int level = 0; level < levels; ++level)
            tree.text ("a").count (0).count (1);
        return tree.bytes();
    };
    const auto properties = [] (int count) { return TreeWriter().text (vst3TrailerId).count (count).bytes(); };
    const auto array = [] (int count)
    {
        TreeWriter tree;
        // The 6 is the value's length in bytes: the marker, then the five that 0x7fffffff takes as
        // a compressed int.
        tree.text (vst3TrailerId).count (1).text ("Bypass").count (6);
        tree.out.writeByte (7); // an array
        return tree.count (count).bytes();
    };
    const auto children = [] (int count) { return TreeWriter().text (vst3TrailerId).count (0).count (count).bytes(); };
    const auto many = [] (int count)
    {
        TreeWriter tree;
        // One more than count, for the flag that follows the numbered properties.
        tree.text (vst3TrailerId).count (count + 1);
        for (int i = 0; i < count; ++i)
            tree.text (("p" + juce::String (i)).toRawUTF8()).count (1).out.writeByte (2);
        return tree.flag ("Bypass", false).count (0).bytes();
    };

    return {
        { "a tree nested 400,000 levels, no flag at its root", deep (400000), false, deep (40000) },
        { "2^31-1 properties announced, none there", properties (0x7fffffff), true, properties (1) },
        { "the flag an array of 2^31-1 elements, none there", array (0x7fffffff), true, array (1) },
        { "1.4 billion children announced, none there", children (1400000000), false, children (1) },
        { "160,000 distinct properties, then the flag off", many (160000), false, many (16000) },
        { "the flag off, as the wrapper writes it",
          TreeWriter().text (vst3TrailerId).count (1).flag ("Bypass", false).count (0).bytes(), false, {} },
    };
}
}
