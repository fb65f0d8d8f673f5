#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// Outside input that every reader must refuse or clean up: host-state chunks mutated at
// random, documents with a document type, parameter values that read as numbers but are
// not finite, trees of text and elements mixed, and bytes that are not well-formed UTF-8.
namespace brivane::test
{
    // Mutations of a valid byte string, each drawn from the generator.
    class ChunkMutator
    {
    public:
        explicit ChunkMutator (juce::int64 seed) : random (seed) {}

        // Up to 600 random bytes, half of them behind the binary XML magic.
        juce::MemoryBlock randomBytes();
        juce::MemoryBlock truncated (const juce::MemoryBlock& valid);
        // One to eight bits flipped anywhere.
        juce::MemoryBlock bitFlipped (const juce::MemoryBlock& valid);
        // A stretch of up to 64 bytes removed, or one copied in elsewhere.
        juce::MemoryBlock spliced (const juce::MemoryBlock& valid);
        // The length word of a binary XML chunk made huge, negative or one too long, and
        // sometimes the terminating zero dropped.
        juce::MemoryBlock hugeLength (const juce::MemoryBlock& valid);

        juce::Random random;
    };

    struct HostileDocument
    {
        const char* what;
        juce::String text;
    };

    // The document with a document type in front of its root element and, where the type
    // defines an entity, that entity used inside the root: an entity that refers to itself,
    // deep nesting written inside an entity, an external type, a bare type, and an entity
    // declared without a type. The document's own XML declaration stays first.
    std::vector<HostileDocument> withDocumentTypes (const juce::String& document);

    // The document with the text of one of its value="..." attributes (picked at random)
    // replaced by a non-finite number such as "nan" or "-inf"; unchanged when it has none.
    juce::String withNonFiniteValue (const juce::String& document, juce::Random& random);

    // Every value="..." attribute of the document holding that text.
    juce::String withAllValues (const juce::String& document, const juce::String& value);

    // The framework's binary XML form of the text ("VC2!", length, text, zero byte), as
    // host state carries it, whatever the text holds.
    juce::MemoryBlock binaryXmlChunk (const juce::String& text);

    // The text of a binary XML chunk (empty when it is not one).
    juce::String textOfBinaryXmlChunk (const juce::MemoryBlock& chunk);

    struct MixedContentTree
    {
        std::string document;
        std::string singleLine;  // the tree written back as single-line text without header
        bool debianWritesIt;     // false: Debian's writer ends the process on it
    };

    // Element trees with text and elements mixed at every depth, as a damaged settings
    // value may hold them: an element after text that has children of its own, or
    // attributes past the wrap length, is what Debian's single-line writer crashed on.
    const std::vector<MixedContentTree>& mixedContentTrees();

    struct Utf8Form
    {
        const char* what;
        std::string bytes;
    };

    struct CostlyDocument
    {
        std::string what;
        juce::String text;
        bool readable;        // what the document held of its own still reads; false: refused whole
        juce::String smaller; // the same shape ten times smaller, where its size decides its cost; else empty
    };

    // The document made to cost its reader what only its bytes should decide: nesting hidden
    // behind a quote, an apostrophe or another stray character inside a tag (everything
    // after it nests), nesting at, just past and far past the XML reader's limit, `count`
    // unknown attributes on the root's first child element, `count` unknown elements in the
    // root, a tag of 300,000 characters with 20,000 attributes (JUCE's indented writer lined
    // each wrapped line up under such a tag), and "base64:" attributes whose byte counts their
    // characters cannot hold. Each is the document with the piece inserted (inside the root,
    // after its start tag).
    std::vector<CostlyDocument> costlyShapes (const juce::String& document, int count = 40000);

    // The document with `count` unknown attributes on the root's first child element, named
    // "u0", "u1" and on, each holding its number (15 bytes each at 40,000: a file of them
    // stays within the size of a preset or settings file).
    juce::String withUnknownAttributes (const juce::String& document, int count);

    // Byte sequences that are not well-formed UTF-8: overlong forms (of markup characters
    // too), surrogates, code points past U+10FFFF, lead bytes of no form, lone continuation
    // bytes and sequences cut off.
    const std::vector<Utf8Form>& invalidUtf8Forms();
}
