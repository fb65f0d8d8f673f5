#include "QVTImageLoader.h"

#include <platform/SafeFile.h>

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
    // Cached under the path, as ImageCache::getFromFile does; the bytes come through the
    // safe reader, as every file from outside does.
    const auto file = folder.getChildFile (name);
    const auto hash = file.hashCode64();
    auto image = ImageCache::getFromHashCode (hash);
    if (image.isNull())
    {
        if (const auto bytes = brivane::platform::readOutsideFile (file, brivane::platform::OutsideFile::image))
            image = ImageFileFormat::loadFrom (bytes->getData(), bytes->getSize());
        if (image.isValid())
            ImageCache::addImageToCache (image, hash);
    }
    return image;
}
}
