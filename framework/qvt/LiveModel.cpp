/*
 * Keeps a fixed grid of preset files, tracks which cell is selected, and turns the grid into a
 * ValueTree and back. Loading runs from file to XML to tree, then down through groups and scenes,
 * each matched to its cell by id; saving walks the same levels and writes every cell. Selecting a
 * scene only records the choice and tells the listeners, so loading the preset is left to them.
 */
#include "LiveModel.h"
#include "QVTFiles.h"

#include <platform/SafeXml.h>


namespace juce
{
namespace
{
    // These names form the file format, so changing one stops existing sets from reading back. The
    // group and scene types are only written: the readers accept any child and go by its id.
    const Identifier liveType ("live"), groupsType ("groups"), groupType ("group"), sceneType ("scene");
    const Identifier productId ("product"), idId ("id"), descriptionId ("description"), presetId ("preset");
}

LiveModel::LiveModel (const String& product, const String& maker)
    : qvt::ModelFile ("qvtliveset"), productName (product), makerName (maker)
{
    // Each id equals its array index, which lets a saved tree find the same cells again.
    for (int g = 0; g < numGroups; ++g)
    {
        groups[(size_t) g].id = g;
        for (int s = 0; s < numScenes; ++s)
            groups[(size_t) g].scenes[(size_t) s].id = s;
    }
}

void LiveModel::selectScene (int group, int scene, bool notify, bool force)
{
    const bool differs = scene != currentScene.load() || group != currentGroup.load();

    if (! isPositiveAndBelow (group, numGroups) || ! isPositiveAndBelow (scene, numScenes))
        return;

    const auto& preset = groups[(size_t) group].scenes[(size_t) scene].preset;
    const bool presetExists = preset.getFullPathName().isNotEmpty() && preset.existsAsFile();

    // A cell without a preset file on disk can't be selected, even with force; force only lets the
    // current scene be selected again.
    if (! presetExists || ! (differs || force))
        return;

    // Stored before the listeners run, so a callback that reads the model sees the new selection.
    currentScene = scene;
    currentGroup = group;
    browseGroup = group;
    browseScene = scene;

    if (notify)
        listeners.call ([scene, group] (Listener& l) { l.sceneSelected (scene, group); });
}

//==============================================================================
void LiveModel::loadFromFile (const File& file, bool namedByHostState)
{
    if (! takeCurrentFile (file, namedByHostState))
        return;

    if (const auto xml = brivane::xml::parse (file, brivane::platform::OutsideFile::liveSet))
        readGroups (ValueTree::fromXml (*xml));
}

void LiveModel::takeFileNamedByHostState (const File& file)
{
    takeCurrentFile (file, true);
}

// Cells the tree doesn't list keep what they held, and a repeated id overwrites the earlier one. A
// missing id converts to 0, so that child lands in group 0.
void LiveModel::readGroups (const ValueTree& tree)
{
    for (const auto& child : tree.getChildWithName (groupsType))
    {
        const int id = child.getProperty (idId);
        if (isPositiveAndBelow (id, numGroups))
            readGroup (groups[(size_t) id], child);
    }
}

void LiveModel::readGroup (Group& group, const ValueTree& element)
{
    // Without a description in the tree this becomes empty, not the default text.
    group.description = element.getProperty (descriptionId).toString();

    for (const auto& child : element)
    {
        const int id = child.getProperty (idId);
        if (isPositiveAndBelow (id, numScenes))
            readScene (group.scenes[(size_t) id], child);
    }
}

void LiveModel::readScene (Scene& scene, const ValueTree& element)
{
    scene.preset = qvt::fileFromStoredPath (element.getProperty (presetId).toString());
    scene.id = element.getProperty (idId);
}

//==============================================================================
ValueTree LiveModel::toValueTree() const
{
    ValueTree root (liveType);
    root.setProperty (productId, productName, nullptr);

    ValueTree list (groupsType);
    for (const auto& group : groups)
        list.appendChild (groupToValueTree (group), nullptr);

    root.appendChild (list, nullptr);
    return root;
}

ValueTree LiveModel::groupToValueTree (const Group& group) const
{
    ValueTree element (groupType);
    element.setProperty (idId, group.id, nullptr);
    element.setProperty (descriptionId, group.description, nullptr);

    for (const auto& scene : group.scenes)
    {
        ValueTree child (sceneType);
        child.setProperty (idId, scene.id, nullptr);
        child.setProperty (presetId, scene.preset.getFullPathName(), nullptr);
        element.appendChild (child, nullptr);
    }
    return element;
}

bool LiveModel::saveToFile (const File& file) const
{
    return qvt::writeTreeToFile (toValueTree(), file);
}

void LiveModel::saveCurrent()
{
    // An empty File means there is nothing to write to.
    if (const auto file = fileForSaveCurrent (getDefaultFile()); file != File())
        saveToFile (file);
}

File LiveModel::getLiveSetFolder() const
{
    return qvt::userSupportFolder (makerName, productName, "Live");
}

File LiveModel::getDefaultFile() const
{
    return getLiveSetFolder().getChildFile ("Default." + extension);
}
}
