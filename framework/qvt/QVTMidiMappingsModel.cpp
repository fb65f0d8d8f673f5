#include "QVTMidiMappingsModel.h"
#include "QVTFiles.h"

#include <platform/SafeXml.h>


namespace juce
{
namespace
{
    const Identifier midiType ("midi"), mappingsType ("mappings"), mappingType ("mapping");
    const Identifier productId ("product"), typeId ("type"), signalId ("signal"), data1Id ("data1"),
                     numberId ("number"), customValueId ("custom_value");

    // Every child of "mappings" is a mapping, whatever its name; missing attributes read as "" or 0.
    std::vector<QVTMidiMapping> mappingsIn (const ValueTree& tree)
    {
        std::vector<QVTMidiMapping> result;
        const auto list = tree.getChildWithName (mappingsType);

        for (const auto& child : list)
        {
            QVTMidiMapping mapping;
            mapping.data1 = child.getProperty (data1Id).toString();
            mapping.signal = (int) child.getProperty (signalId);
            mapping.number = (int) child.getProperty (numberId);
            mapping.type = (int) child.getProperty (typeId);
            mapping.custom_value = (int) child.getProperty (customValueId);
            mapping.lastValue = -1;
            result.push_back (mapping);
        }
        return result;
    }
}

QVTMidiMappingsModel::QVTMidiMappingsModel (const String& product, const String& maker)
    : qvt::ModelFile ("qvtmidi"), productName (product), makerName (maker)
{
    auto* first = new Snapshot();
    first->mappings.reserve (8);
    published.store (first);
}

QVTMidiMappingsModel::~QVTMidiMappingsModel()
{
    postedCalls.cancelAll();
    deleteChain (retired.exchange (nullptr));
    delete published.exchange (nullptr);
}

//==============================================================================
QVTMidiMappingsModel::ReadScope::ReadScope (const QVTMidiMappingsModel& m) noexcept : model (m)
{
    model.activeReaders.fetch_add (1, std::memory_order_seq_cst);
}

QVTMidiMappingsModel::ReadScope::~ReadScope()
{
    model.activeReaders.fetch_sub (1, std::memory_order_seq_cst);
}

const std::vector<QVTMidiMapping>& QVTMidiMappingsModel::ReadScope::mappings() const noexcept
{
    return model.published.load (std::memory_order_seq_cst)->mappings;
}

//==============================================================================
void QVTMidiMappingsModel::publish (Change change, std::vector<QVTMidiMapping> added)
{
    auto next = std::make_unique<Snapshot>();

    {
        // Read the list being replaced inside a scope, so that no other writer frees it meanwhile.
        ReadScope scope (*this);
        auto* current = published.load (std::memory_order_seq_cst);

        for (;;)
        {
            next->mappings.clear();
            if (change == Change::append)
                next->mappings = current->mappings;
            next->mappings.insert (next->mappings.end(), added.begin(), added.end());

            if (published.compare_exchange_weak (current, next.get(), std::memory_order_seq_cst))
                break;
        }

        next.release();
        retire (current);
    }
}

void QVTMidiMappingsModel::retire (Snapshot* old) noexcept
{
    old->nextRetired = retired.load (std::memory_order_relaxed);
    while (! retired.compare_exchange_weak (old->nextRetired, old, std::memory_order_seq_cst))
        ;
}

// Only ever called off the MIDI thread. Every snapshot taken here was unpublished before
// it was retired; a reader that could still hold one entered its scope before that, so
// while no reader is inside a scope none of them is in use.
void QVTMidiMappingsModel::freeRetired() noexcept
{
    auto* chain = retired.exchange (nullptr, std::memory_order_seq_cst);
    if (chain == nullptr)
        return;

    if (activeReaders.load (std::memory_order_seq_cst) == 0)
    {
        deleteChain (chain);
        return;
    }

    // Still possibly in use: put the chain back for a later attempt.
    auto* last = chain;
    while (last->nextRetired != nullptr)
        last = last->nextRetired;

    last->nextRetired = retired.load (std::memory_order_relaxed);
    while (! retired.compare_exchange_weak (last->nextRetired, chain, std::memory_order_seq_cst))
        ;
}

void QVTMidiMappingsModel::deleteChain (Snapshot* first) noexcept
{
    while (first != nullptr)
        delete std::exchange (first, first->nextRetired);
}

//==============================================================================
void QVTMidiMappingsModel::addMapping (const QVTMidiMapping& mapping)
{
    auto copy = mapping;
    copy.lastValue = -1;
    publish (Change::append, { copy });
    callListeners();
}

void QVTMidiMappingsModel::callListeners()
{
    postedCalls.post ([this]
    {
        freeRetired();
        listeners.call ([] (Listener& l) { l.mappingsChanged(); });
    });
}

void QVTMidiMappingsModel::readMappings (const ValueTree& tree)
{
    const auto added = mappingsIn (tree);
    publish (Change::append, added);
    freeRetired();

    // One notification for the lot: a file of thousands of mappings posted as many, and JUCE's
    // message queue takes each from the front of its array, in time growing with the square
    // of their number (an 8 MiB file held the message thread for hours).
    if (! added.empty())
        callListeners();
}

void QVTMidiMappingsModel::loadFromFile (const File& file, bool namedByHostState)
{
    if (! takeCurrentFile (file, namedByHostState))
        return;

    const auto xml = brivane::xml::parse (file, brivane::platform::OutsideFile::midiMappings);
    if (xml == nullptr)
        return;

    const auto loaded = mappingsIn (ValueTree::fromXml (*xml));
    publish (Change::replace, loaded);
    freeRetired();

    // One notification for the lot, as above.
    if (! loaded.empty())
        callListeners();
}

void QVTMidiMappingsModel::takeFileNamedByHostState (const File& file)
{
    takeCurrentFile (file, true);
}

ValueTree QVTMidiMappingsModel::toValueTree() const
{
    ValueTree root (midiType);
    root.setProperty (productId, productName, nullptr);

    ValueTree list (mappingsType);
    for (const auto& mapping : getMappings())
    {
        ValueTree child (mappingType);
        child.setProperty (typeId, mapping.type, nullptr);
        child.setProperty (signalId, mapping.signal, nullptr);
        child.setProperty (data1Id, mapping.data1, nullptr);
        child.setProperty (numberId, mapping.number, nullptr);
        child.setProperty (customValueId, mapping.custom_value, nullptr);
        list.appendChild (child, nullptr);
    }
    root.appendChild (list, nullptr);
    return root;
}

bool QVTMidiMappingsModel::saveToFile (const File& file) const
{
    return qvt::writeTreeToFile (toValueTree(), file);
}

void QVTMidiMappingsModel::saveCurrent()
{
    if (const auto file = fileForSaveCurrent (getDefaultFile()); file != File())
        saveToFile (file);
}

File QVTMidiMappingsModel::getMappingsFolder() const
{
    return qvt::userSupportFolder (makerName, productName, "MIDI");
}

File QVTMidiMappingsModel::getDefaultFile() const
{
    return getMappingsFolder().getChildFile ("Default." + extension);
}

//==============================================================================
std::vector<QVTMidiMapping> QVTMidiMappingsModel::getMappings() const
{
    ReadScope scope (*this);
    return scope.mappings();
}

int QVTMidiMappingsModel::getNumMappings() const
{
    ReadScope scope (*this);
    return (int) scope.mappings().size();
}

QVTMidiMapping QVTMidiMappingsModel::getMapping (int index) const
{
    ReadScope scope (*this);
    const auto& list = scope.mappings();
    return isPositiveAndBelow (index, list.size()) ? list[(size_t) index] : QVTMidiMapping {};
}
}
