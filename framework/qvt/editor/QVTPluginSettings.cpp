#include "QVTPluginSettings.h"

#include <framework/qvt/QVTFiles.h>
#include <framework/qvt/QVTIdentity.h>
#include <platform/SafeXml.h>

#include <memory>
#include <vector>

namespace
{
    // A value tree has no text content: drop text (and CDATA) before converting, keeping
    // every element and attribute. Children are taken off the front and the kept ones put
    // back at the front, last first: removing or appending elsewhere walks the list from its
    // start, which made a file of many text pieces take time in the square of its size.
    void removeTextElements (juce::XmlElement& element)
    {
        std::vector<std::unique_ptr<juce::XmlElement>> kept;
        while (auto* child = element.getFirstChildElement())
        {
            element.removeChildElement (child, false);
            std::unique_ptr<juce::XmlElement> owned (child);
            if (! owned->isTextElement())
                kept.push_back (std::move (owned));
        }

        for (auto i = kept.rbegin(); i != kept.rend(); ++i)
        {
            removeTextElements (**i);
            element.prependChildElement (i->release());
        }
    }
}

QVTPluginSettings::QVTPluginSettings()
    : file (defaultFile())
{
    readFromFile();
}

juce::File QVTPluginSettings::defaultFile()
{
    return qvt::userSupportFolder (qvt::makerName, qvt::productName, "plugin.settings");
}

void QVTPluginSettings::readFromFile()
{
    if (! file.existsAsFile())
        return;

    unreadableFileThere = true;
    if (auto xml = brivane::xml::parse (file, brivane::platform::OutsideFile::settings))
    {
        removeTextElements (*xml);
        if (auto tree = juce::ValueTree::fromXml (*xml); tree.isValid())
        {
            settings = tree;
            unreadableFileThere = false;
        }
    }
}

void QVTPluginSettings::setGuiSize (int id)
{
    settings.getOrCreateChildWithName (guiId, nullptr).setProperty (sizeId, id, nullptr);
}

int QVTPluginSettings::getGuiSize (int fallback)
{
    return settings.getOrCreateChildWithName (guiId, nullptr).getProperty (sizeId, fallback);
}

void QVTPluginSettings::writeToFile() const
{
    if (unreadableFileThere)
        return;

    // The default XML text form: declaration, CR LF line ends, lines wrapped at 60.
    qvt::writeTreeToFile (settings, file);
}
