#include "QVTImageLoader.h"

namespace juce
{
namespace
{
    CriticalSection creationLock;
    std::atomic<QVTImageLoader*> instance { nullptr };
    bool creating = false;
}

QVTImageLoader* QVTImageLoader::getInstance()
{
    if (auto* existing = instance.load())
        return existing;

    const ScopedLock lock (creationLock);
    if (auto* existing = instance.load())
        return existing;
    if (creating)
        return nullptr;

    creating = true;
    auto* made = new QVTImageLoader();
    instance.store (made);
    creating = false;
    return made;
}

QVTImageLoader::~QVTImageLoader()
{
    auto* self = this;
    instance.compare_exchange_strong (self, nullptr);
    entries.clear(); // last to first
}

void QVTImageLoader::addImage (const String& name, const void* data, int size)
{
    entries.add (new Entry { name, data, size });
}

Image QVTImageLoader::getImage (const String& name, const String& folderPath)
{
    for (auto* entry : entries)
        if (entry->name == name)
            return ImageCache::getFromMemory (entry->data, entry->size);

    if (folderPath.isEmpty() || ! File::isAbsolutePath (folderPath))
        return {};

    const File folder (folderPath);
    if (! folder.isDirectory())
        return {};
    return ImageCache::getFromFile (folder.getChildFile (name));
}
}
