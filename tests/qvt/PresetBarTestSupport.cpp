/*
 * Builds the preset files, bars and menus the preset bar tests start from, and turns menus and
 * folder trees into plain values that can be compared. Preset files and rewritten host state both
 * come from what the fixture's processor reports at the time of the call, so a test sets its
 * parameters first. A bar is handed out after its listing has been waited for, and its popup is
 * then read from the scripted dialogs as a pending request. The helpers without a fixture keep
 * nothing between calls.
 */
#include "PresetBarTestSupport.h"

#include <support/MessageDispatch.h>

#include <framework/qvt/QVTKeys.h>

namespace qvt::test
{
juce::File PresetBarFixture::preset (const juce::String& relative, const Attributes& rootAttributes)
{
    return preset (presetFolder().getChildFile (relative), rootAttributes);
}

juce::File PresetBarFixture::preset (const juce::File& file, const Attributes& rootAttributes)
{
    // The state is taken afresh here, so two presets written around a parameter change hold
    // different bytes.
    const auto state = processor->getPresetXml();
    juce::XmlElement root (state->getTagName());
    for (const auto& [name, value] : rootAttributes)
        root.setAttribute (name, value);
    // Setting an attribute that is already there replaces its value but keeps its place. A given
    // "origin" therefore stands before the state's "type", while a given "type" would keep the
    // first place and end with the state's value.
    for (int i = 0; i < state->getNumAttributes(); ++i)
        root.setAttribute (state->getAttributeName (i), state->getAttributeValue (i));
    // The new root owns its children and deletes them, so it gets copies; the originals still
    // belong to the state.
    for (const auto* child : state->getChildIterator())
        root.addChildElement (new juce::XmlElement (*child));

    // The bytes the bars write, without the flush to disk that writing a file through
    // XmlElement makes (a thousand of those take seconds).
    file.getParentDirectory().createDirectory();
    // A FileOutputStream opens an existing file at its end, so without this a second preset of the
    // same name would be appended to the first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    // The text goes out as UTF-8 without a byte order mark, and the null line ending leaves its
    // line breaks as they are. Tests compare these bytes with toString().
    EXPECT_TRUE (out.openedOk() && out.writeText (root.toString(), false, false, nullptr))
        << file.getFullPathName();
    return file;
}

std::unique_ptr<juce::PresetMenuComponent> PresetBarFixture::makeBar (const std::function<void (juce::PresetMenuComponent&)>& configure)
{
    auto bar = std::make_unique<juce::PresetMenuComponent> (model(), *processor);
    // Calling an empty std::function throws, and the default argument is an empty one.
    if (configure)
        configure (*bar);
    bar->addComponents();
    bar->setSize (470, 56);
    // The listing finishes through the message loop, so messages are run here; otherwise a test
    // could read half-filled menus. A wait that fails is recorded, but the bar is still returned.
    EXPECT_TRUE (brivane::test::dispatchUntil ([&bar] { return ! bar->listingPending(); }));
    return bar;
}

std::unique_ptr<juce::BrivanePresetMenuComponent> PresetBarFixture::makeMakerBar()
{
    auto bar = std::make_unique<juce::BrivanePresetMenuComponent> (model());
    bar->setSize (329, 41);
    EXPECT_TRUE (brivane::test::dispatchUntil ([&bar] { return ! bar->listingPending(); }));
    return bar;
}

namespace
{
    // Calls the listener's mouseDown directly, with the target as the event's component, because
    // the component that handles a press need not be the one pressed.
    void press (juce::Component& listener, juce::Component& target, juce::ModifierKeys::Flags button)
    {
        const juce::ModifierKeys mods (button);
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), {}, mods,
                                  juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &target, &target, now, {}, now, 1, false);
        listener.mouseDown (e);
    }

    void describe (const juce::PopupMenu& menu, const juce::String& indent, juce::StringArray& lines)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
                lines.add (indent + "-");
            else if (item.isSectionHeader)
                lines.add (indent + "# " + item.text);
            else
            {
                // A sub-menu shows "/" in place of an id, and its ticked and disabled marks follow
                // in the same way, as in "Bank 1/ *".
                auto line = indent + item.text + (item.subMenu != nullptr ? "/" : " [" + juce::String (item.itemID) + "]");
                if (item.isTicked)
                    line << " *";
                if (! item.isEnabled)
                    line << " (off)";
                lines.add (line);
                if (item.subMenu != nullptr)
                    describe (*item.subMenu, indent + "  ", lines);
            }
        }
    }

    void walkPaths (const juce::PopupMenu& menu, const juce::String& prefix, juce::StringArray& paths)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator || item.isSectionHeader)
                continue;
            // A sub-menu counts as a path itself: "Bank 1" holding "Two" gives "Bank 1" and then
            // "Bank 1/Two".
            paths.add (prefix + item.text);
            if (item.subMenu != nullptr)
                walkPaths (*item.subMenu, prefix + item.text + "/", paths);
        }
    }

    void collect (const juce::File& root, const juce::File& folder, TreeContents& contents)
    {
        for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        {
            const auto name = child.getRelativePathFrom (root);
            // Links are tested first because isDirectory() follows them: a link to an ancestor
            // would make this recursion go round without end.
            if (child.isSymbolicLink())
            {
                contents[name + " -> " + child.getNativeLinkedTarget()] = {};
            }
            else if (child.isDirectory())
            {
                // Folders get an entry of their own, so one that was created empty still shows up
                // as a difference.
                contents[name + "/"] = {};
                collect (root, child, contents);
            }
            else
            {
                juce::MemoryBlock bytes;
                child.loadFileAsData (bytes);
                contents[name] = bytes.isEmpty() ? std::string() : std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
            }
        }
    }
}

void PresetBarFixture::pressName (juce::PresetMenuComponent& bar, juce::ModifierKeys::Flags button)
{
    press (*bar.selectionBox, bar.selectionBox->nameLabel, button);
}

void PresetBarFixture::pressName (juce::BrivanePresetMenuComponent& bar)
{
    press (bar, bar.nameLabel, juce::ModifierKeys::leftButtonModifier);
}

const juce::PopupMenu& PresetBarFixture::openPopup (juce::PresetMenuComponent& bar)
{
    // The count is compared because a request left from earlier would otherwise pass for the popup
    // of this press.
    const auto before = dialogs.count();
    pressName (bar);
    EXPECT_EQ (dialogs.count(), before + 1) << "no popup opened";
    EXPECT_EQ (dialogs.pending().kind, brivane::platform::DialogKind::menu);
    return dialogs.pending().menu;
}

void editName (juce::Label& label, const juce::String& text, int keyCode)
{
    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    // A failed assertion leaves this function but not the calling test, which then goes on without
    // the edit.
    ASSERT_NE (editor, nullptr);
    editor->setText (text, false);
    editor->keyPressed (juce::KeyPress (keyCode));
    // The editor passes Return and Escape on through a message.
    brivane::test::dispatchPendingMessages();
}

void PresetBarFixture::restoreHostStateNaming (const juce::String& presetPath)
{
    juce::MemoryBlock block;
    processor->getStateInformation (block);
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    // The path is replaced in the child whose id matches; the rest of the state goes back as it
    // was saved.
    for (auto* child : xml->getChildIterator())
        if (child->getStringAttribute ("id") == kAdditionalData)
            child->setAttribute (kPresetPath, presetPath);
    juce::MemoryBlock changed;
    juce::AudioProcessor::copyXmlToBinary (*xml, changed);
    processor->setStateInformation (changed.getData(), (int) changed.getSize());
}

juce::StringArray describeMenu (const juce::PopupMenu& menu)
{
    juce::StringArray lines;
    describe (menu, {}, lines);
    return lines;
}

juce::StringArray menuPaths (const juce::PopupMenu& menu)
{
    juce::StringArray paths;
    walkPaths (menu, {}, paths);
    return paths;
}

TreeContents treeContents (const juce::File& folder)
{
    TreeContents contents;
    collect (folder, folder, contents);
    return contents;
}
}
