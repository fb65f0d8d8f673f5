#pragma once

#include <platform/Dialogs.h>

#include <vector>

// A dialogs service for tests: it records every request and answers only when the test
// says. While it lives it is the binary's service (it installs itself).
//
//     ScriptedDialogs dialogs;
//     toolbar.choose ("Set Current Preset As Default");
//     ASSERT_EQ (dialogs.pending().title, "Brivane Fennrow");
//     dialogs.press ("Cancel");
//
// As with real windows, an answer to a request whose owner component has been deleted
// is dropped.
namespace brivane::test
{
    class ScriptedDialogs : public platform::Dialogs
    {
    public:
        struct Entry
        {
            platform::DialogRequest request;
            bool answered = false;
            bool hadOwner = false;
            juce::Component::SafePointer<juce::Component> owner;
            Callback callback;
        };

        ScriptedDialogs();
        ~ScriptedDialogs() override;

        void show (platform::DialogRequest request, Callback onAnswer) override;

        // Every request so far, in order.
        const std::vector<Entry>& entries() const { return recorded; }
        int count() const { return (int) recorded.size(); }
        const platform::DialogRequest& request (int index) const { return recorded.at ((size_t) index).request; }
        const platform::DialogRequest& last() const { return recorded.back().request; }

        bool hasPending() const;
        // The most recent unanswered request (fails the test when there is none).
        const platform::DialogRequest& pending() const;

        // Answers the most recent unanswered request. Each returns false (and fails the
        // test) when there is none or the answer does not fit it; true also when the
        // answer was dropped because the owner has gone.
        bool answer (const platform::DialogAnswer&);
        bool press (const juce::String& buttonText);              // message, question, form
        bool submit (const juce::String& buttonText,              // form: the texts to change
                     const std::map<juce::String, juce::String>& texts);
        bool choose (const juce::Array<juce::File>& files);       // file choosers
        bool chooseMenuItem (int itemId);                         // menu
        bool dismiss();                                           // Escape or closing

        // The texts of a menu's items, sub-menus walked in order as "Folder/Item".
        static juce::StringArray menuItemTexts (const juce::PopupMenu&);
        // The id of the first item of that text ("Folder/Item" for sub-menus); 0 if none.
        static int menuItemId (const juce::PopupMenu&, const juce::String& path);

    private:
        Entry* pendingEntry();

        std::vector<Entry> recorded;
        platform::ScopedDialogs installed { *this };
    };
}
