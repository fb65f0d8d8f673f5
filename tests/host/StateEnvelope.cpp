#include "StateEnvelope.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace brivane::test
{
const char* formatName (Format f)
{
    return f == Format::vst3 ? "VST3" : f == Format::vst2 ? "VST2" : "LV2";
}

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
    return wrapLv2StateText (count + chunk.toBase64Encoding().fromFirstOccurrenceOf (".", true, false));
}

juce::MemoryBlock StateEnvelope::wrapLv2StateText (const juce::String& replacement) const
{
    const auto text = host.toString();
    const auto state = lv2StateText();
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
        if (candidate.upToFirstOccurrenceOf (".", false, false).containsOnly ("0123456789")
            && candidate.containsChar ('.') && candidate.length() > 32)
            return candidate;
        quote = end;
    }
    return {};
}
}
