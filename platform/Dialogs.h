#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <vector>

// Every message box, question, form, file chooser and popup menu the plug-ins show goes
// through the binary's dialogs service. Modal loops are off, so each is asynchronous: the
// call returns at once and the answer comes later, on the message thread.
//
// Each request names the component it belongs to: the dialog is centred on it and uses
// its look-and-feel, and when the component is deleted its open dialogs close and their
// answers are dropped. Without a component a dialog is centred on the screen with the
// default look-and-feel, and always answers. Escape and closing a window answer Cancel.
//
// Controls take only the core or the tree, so the service is reached through
// `dialogs()`: the real one, unless a test has put a double in place with ScopedDialogs.
// Message thread only.
namespace brivane::platform
{
    enum class DialogKind
    {
        message,     // information, warning or error with one button
        question,    // named buttons, one of them the Cancel
        form,        // text fields, combo boxes and buttons
        openFile,    // one or several existing files
        saveFile,    // one file, asking before replacing an existing one
        chooseFolder,
        menu         // a popup menu
    };

    enum class DialogIcon { none, information, warning, error, question };

    struct DialogButton
    {
        juce::String text;
        bool isCancel = false;  // what Escape and closing the window answer
        bool onReturn = false;  // pressed by the Return key
    };

    // A line of a form: a text field, or a combo box when `comboBox` is set.
    struct FormField
    {
        juce::String name;         // the key of its text in the answer
        juce::String label;        // shown beside it
        juce::String text;         // initial text
        bool comboBox = false;
        juce::StringArray items;   // combo box items
        bool editable = true;      // combo box: the user may type a text of their own
        bool password = false;     // text field
        juce::LookAndFeel* lookAndFeel = nullptr; // combo box: its own look (must outlive the dialog)
    };

    struct DialogRequest
    {
        DialogKind kind = DialogKind::message;
        juce::Component* owner = nullptr;     // the component it belongs to; may be null
        juce::LookAndFeel* lookAndFeel = nullptr; // in place of the owner's (must outlive the dialog)
        juce::String title, message;
        DialogIcon icon = DialogIcon::none;
        std::vector<DialogButton> buttons;    // message, question, form
        std::vector<FormField> fields;        // form
        juce::File startFile;                 // file choosers: a file or a folder to start in
        juce::String patterns;                // file choosers: "*.brv", or several as "*.a;*.b"
        bool multipleFiles = false;           // openFile
        juce::PopupMenu menu;                 // menu (give its look-and-feel above, not on the menu)
        juce::PopupMenu::Options menuOptions; // menu: placement; the owner is the target if none is set

        // Index of the button that Escape and closing answer; -1 when there is none.
        int cancelButton() const;
    };

    struct DialogAnswer
    {
        int button = -1;                            // index into the buttons; the Cancel button's when dismissed
        std::map<juce::String, juce::String> texts; // form: field name to its text
        juce::Array<juce::File> files;              // file choosers: empty when cancelled
        int menuItem = 0;                           // menu: the chosen item's id, 0 when dismissed

        bool operator== (const DialogAnswer& other) const
        {
            return button == other.button && texts == other.texts && files == other.files && menuItem == other.menuItem;
        }
    };

    // The answer a request gets when it is dismissed (Escape, closed, no display).
    DialogAnswer dismissedAnswer (const DialogRequest&);

    class Dialogs
    {
    public:
        using Callback = std::function<void (const DialogAnswer&)>;

        virtual ~Dialogs() = default;

        // Shows the request; `onAnswer` runs later on the message thread, at most once,
        // and never after the request's owner has been deleted.
        virtual void show (DialogRequest request, Callback onAnswer) = 0;

        // Shorthands over show().

        // One "OK" button; `onClosed` may be empty.
        void showMessage (juce::Component* owner, DialogIcon icon, const juce::String& title,
                          const juce::String& message, std::function<void()> onClosed = {});

        // `onAnswer` gets the index of the chosen button (the Cancel button's when dismissed).
        void ask (juce::Component* owner, DialogIcon icon, const juce::String& title, const juce::String& message,
                  std::vector<DialogButton> buttons, std::function<void (int button)> onAnswer);

        // `onChosen` gets the chosen files, none when cancelled.
        void chooseFiles (juce::Component* owner, DialogKind kind, const juce::String& title,
                          const juce::File& startFile, const juce::String& patterns,
                          std::function<void (const juce::Array<juce::File>&)> onChosen,
                          bool multipleFiles = false);

        // `onChosen` gets the chosen item's id, 0 when dismissed.
        void showMenu (juce::Component* owner, const juce::PopupMenu& menu, std::function<void (int itemId)> onChosen,
                       juce::PopupMenu::Options options = {});
    };

    // The binary's dialogs service.
    Dialogs& dialogs();

    // Puts another service in place of the current one while it lives (tests).
    class ScopedDialogs
    {
    public:
        explicit ScopedDialogs (Dialogs& replacement);
        ~ScopedDialogs();

        ScopedDialogs (const ScopedDialogs&) = delete;
        ScopedDialogs& operator= (const ScopedDialogs&) = delete;

    private:
        Dialogs* previous;
    };

    // The window the real service shows for a message, question or form, not yet shown:
    // the Cancel button returns 0, any other button its index + 1. For pictures of dialogs.
    std::unique_ptr<juce::AlertWindow> createAlertWindow (const DialogRequest&);

    // The real service: JUCE alert windows built with explicit keys and results (JUCE's
    // ready-made two-button boxes answer Escape with their second button), JUCE's own file
    // chooser window (so it can be centred on the owner and take its look-and-feel), JUCE
    // popup menus. Without a display every request is answered as dismissed.
    class SystemDialogs : public Dialogs
    {
    public:
        void show (DialogRequest request, Callback onAnswer) override;
    };
}
