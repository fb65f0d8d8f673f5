/*
 * Opens a processor's editor as the product's own type, owned by the caller, and locates the
 * settings file.
 */
#include "EditorHarness.h"

namespace revalo::test
{
std::unique_ptr<Editor> EditorFixture::open (BrivaneRevaloAudioProcessor& p)
{
    auto* editor = p.createEditorIfNeeded();
    auto* revaloEditor = dynamic_cast<Editor*> (editor);
    // An editor of another type is deleted, and the caller gets null.
    if (revaloEditor == nullptr)
        delete editor;
    return std::unique_ptr<Editor> (revaloEditor);
}

juce::File EditorFixture::settingsFile() const
{
    return folders.config().getChildFile ("Brivane").getChildFile ("Brivane Revalo").getChildFile ("plugin.settings");
}
}
