#include "QVTPluginSettings.h"

#include <framework/qvt/QVTFiles.h>
#include <framework/qvt/QVTIdentity.h>
#include <platform/SafeXml.h>

namespace
{
    // A value tree has no text content: drop text (and CDATA) before converting, keeping
    // every element and attribute.
    void removeTextElements (juce::XmlElement& element)
    {
        for (auto* child = element.getFirstChildElement(); child != nullptr;)
        {
            auto* next = child->getNextElement();
            if (child->isTextElement())
                element.removeChildElement (child, true);
            else
                removeTextElements (*child);
            child = next;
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
