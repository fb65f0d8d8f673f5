/*
 * Stands in for real dialogs in tests: show only stores a request with its callback, and the
 * callback runs when the test gives an answer. The answering methods work on the newest unanswered
 * entry, so a dialog opened on top of another is answered first. They build a DialogAnswer that
 * suits the kind of dialog and hand it to answer, which marks the entry and runs its callback.
 * When nothing is waiting, or the answer does not fit, they record a test failure and return
 * false. The menu helpers at the end read a PopupMenu and touch no recorded state.
 */
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace brivane::test
{
using platform::DialogAnswer;
using platform::DialogKind;

namespace
{
    // Goes depth first, and the prefix grows by one folder per level: item "C" in "B" in "A" is
    // visited with the path "A/B/C". An item that opens a sub-menu is not visited itself, only
    // what lies below it.
    void walkMenu (const juce::PopupMenu& menu, const juce::String& prefix,
                   const std::function<bool (const juce::String&, const juce::PopupMenu::Item&)>& visit)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator || item.isSectionHeader)
                continue;
            const auto path = prefix + item.text;
            if (item.subMenu != nullptr)
                walkMenu (*item.subMenu, path + "/", visit);
            else if (visit (path, item))
                return;
        }
    }
}

ScriptedDialogs::ScriptedDialogs() = default;
ScriptedDialogs::~ScriptedDialogs() = default;

void ScriptedDialogs::show (platform::DialogRequest request, Callback onAnswer)
{
    Entry entry;
    // The owner is read before the request is moved from. hadOwner is needed because the
    // SafePointer is null both for a request that never had an owner and for one whose owner has
    // been deleted.
    entry.hadOwner = request.owner != nullptr;
    entry.owner = request.owner;
    entry.request = std::move (request);
    entry.callback = std::move (onAnswer);
    recorded.push_back (std::move (entry));
}

bool ScriptedDialogs::hasPending() const
{
    for (const auto& entry : recorded)
        if (! entry.answered)
            return true;
    return false;
}

// The pointer leads into recorded, so it holds only until the next show, which may reallocate the
// vector.
ScriptedDialogs::Entry* ScriptedDialogs::pendingEntry()
{
    for (auto it = recorded.rbegin(); it != recorded.rend(); ++it)
        if (! it->answered)
            return &*it;
    return nullptr;
}

const platform::DialogRequest& ScriptedDialogs::pending() const
{
    for (auto it = recorded.rbegin(); it != recorded.rend(); ++it)
        if (! it->answered)
            return it->request;
    ADD_FAILURE() << "no dialog is waiting for an answer";
    // ADD_FAILURE does not leave the function, so a reference must still be returned; a static
    // outlives the call.
    static const platform::DialogRequest none;
    return none;
}

bool ScriptedDialogs::answer (const DialogAnswer& answer)
{
    auto* entry = pendingEntry();
    if (entry == nullptr)
    {
        ADD_FAILURE() << "no dialog is waiting for an answer";
        return false;
    }
    // Marked before the callback runs, so that a dialog shown and answered inside the callback is
    // handled as the newest one and this entry is not picked again.
    entry->answered = true;
    // The callback may show the next dialog, which moves the recorded entries.
    auto callback = std::move (entry->callback);
    const bool dropped = entry->hadOwner && entry->owner == nullptr;
    if (! dropped && callback)
        callback (answer);
    return true;
}

bool ScriptedDialogs::press (const juce::String& buttonText)
{
    auto* entry = pendingEntry();
    if (entry == nullptr)
        return answer ({});
    const auto& buttons = entry->request.buttons;
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        if (buttons[i].text == buttonText)
        {
            // The button is given by its index: with "OK" and "Cancel", pressing "Cancel" gives 1.
            // The answer carries the text of every field, changed or not.
            DialogAnswer a;
            a.button = (int) i;
            for (const auto& field : entry->request.fields)
                a.texts[field.name] = field.text;
            return answer (a);
        }
    }
    ADD_FAILURE() << "the dialog \"" << entry->request.title << "\" has no button \"" << buttonText << "\"";
    return false;
}

bool ScriptedDialogs::submit (const juce::String& buttonText, const std::map<juce::String, juce::String>& texts)
{
    auto* entry = pendingEntry();
    if (entry == nullptr)
        return answer ({});
    for (const auto& [name, text] : texts)
    {
        auto field = std::find_if (entry->request.fields.begin(), entry->request.fields.end(),
                                   [&name = name] (const platform::FormField& f) { return f.name == name; });
        if (field == entry->request.fields.end())
        {
            ADD_FAILURE() << "the form has no field \"" << name << "\"";
            return false;
        }
        // Changes the stored request itself, because press copies the field texts from there.
        // Fields not named in texts keep the text they had.
        field->text = text;
    }
    return press (buttonText);
}

bool ScriptedDialogs::choose (const juce::Array<juce::File>& files)
{
    auto* entry = pendingEntry();
    // With nothing waiting the check is skipped and answer reports the failure.
    if (entry != nullptr && entry->request.kind != DialogKind::openFile && entry->request.kind != DialogKind::saveFile
        && entry->request.kind != DialogKind::chooseFolder)
    {
        ADD_FAILURE() << "the waiting dialog is no file chooser";
        return false;
    }
    DialogAnswer a;
    a.files = files;
    return answer (a);
}

bool ScriptedDialogs::chooseMenuItem (int itemId)
{
    auto* entry = pendingEntry();
    if (entry != nullptr && entry->request.kind != DialogKind::menu)
    {
        ADD_FAILURE() << "the waiting dialog is no menu";
        return false;
    }
    DialogAnswer a;
    a.menuItem = itemId;
    return answer (a);
}

bool ScriptedDialogs::dismiss()
{
    auto* entry = pendingEntry();
    return answer (entry != nullptr ? platform::dismissedAnswer (entry->request) : DialogAnswer {});
}

juce::StringArray ScriptedDialogs::menuItemTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    walkMenu (menu, {}, [&texts] (const juce::String& path, const juce::PopupMenu::Item&)
    {
        texts.add (path);
        return false;
    });
    return texts;
}

int ScriptedDialogs::menuItemId (const juce::PopupMenu& menu, const juce::String& path)
{
    int id = 0;
    walkMenu (menu, {}, [&] (const juce::String& itemPath, const juce::PopupMenu::Item& item)
    {
        // The whole path is compared, so an item in a sub-menu is not found by its bare text.
        if (itemPath != path)
            return false;
        id = item.itemID;
        return true;
    });
    return id;
}
}
