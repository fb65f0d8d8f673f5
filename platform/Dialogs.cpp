/*
 * Turns a DialogRequest into a JUCE alert window, chooser window or popup menu and the number JUCE
 * returns into a DialogAnswer. The shorthands fill in a request and wrap the caller's callback,
 * then go through the virtual show(), so a replacement service needs to implement only that.
 * SystemDialogs::show picks the kind of window, or posts a dismissed answer when there is no
 * display. Result 0 means dismissed throughout, and is translated back before the caller sees it.
 * A guard listens for the owner's deletion while a dialog is open. The state shared between calls
 * is the replacement pointer that dialogs() consults.
 */
#include "Dialogs.h"

namespace brivane::platform
{
namespace
{
    // Returns a reference to the pointer itself, so that ScopedDialogs can swap and restore it.
    // Null means the real service.
    Dialogs*& currentReplacement()
    {
        static Dialogs* replacement = nullptr;
        return replacement;
    }

    // JUCE has no primary display when it finds no screen, as on a Linux machine without a display
    // server.
    bool displayAvailable()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    }

    juce::MessageBoxIconType iconType (DialogIcon icon)
    {
        switch (icon)
        {
            case DialogIcon::information: return juce::MessageBoxIconType::InfoIcon;
            case DialogIcon::warning:
            case DialogIcon::error:       return juce::MessageBoxIconType::WarningIcon; // JUCE draws no other
            case DialogIcon::question:    return juce::MessageBoxIconType::QuestionIcon;
            case DialogIcon::none:        break;
        }
        return juce::MessageBoxIconType::NoIcon;
    }

    // The request's own look comes first, then the owner's. Null means neither exists, and callers
    // then leave JUCE's default in place.
    juce::LookAndFeel* lookAndFeelFor (const DialogRequest& request)
    {
        if (request.lookAndFeel != nullptr)
            return request.lookAndFeel;
        return request.owner != nullptr ? &request.owner->getLookAndFeel() : nullptr;
    }

    // Owns the answer while a dialog window is up. It is the window's modal callback, so
    // JUCE deletes it once the window is done; when the owner goes first, it drops the
    // answer and deletes the window at once (the window refers to the owner).
    class DialogGuard : public juce::ModalComponentManager::Callback,
                        private juce::ComponentListener
    {
    public:
        DialogGuard (juce::Component* ownerComponent, juce::Component& dialogWindow,
                     std::function<void (int result)> finishedFunction)
            : owner (ownerComponent), window (&dialogWindow), finished (std::move (finishedFunction))
        {
            if (owner != nullptr)
                owner->addComponentListener (this);
        }

        ~DialogGuard() override
        {
            // The pointer is already null when the owner went first, so a deleted component is
            // never called.
            if (owner != nullptr)
                owner->removeComponentListener (this);
        }

        void modalStateFinished (int result) override
        {
            // The function is moved out before it runs: the answer may delete the owner, and
            // componentBeingDeleted() then clears the member while the local copy is still
            // running.
            if (auto f = std::exchange (finished, nullptr))
                f (result);
        }

    private:
        void componentBeingDeleted (juce::Component&) override
        {
            // The answer is dropped before the window is deleted, because deleting a modal window
            // still makes JUCE finish its modal state and call modalStateFinished(). Clearing the
            // owner keeps the destructor from unregistering a second time.
            finished = nullptr;
            owner->removeComponentListener (this);
            owner = nullptr;
            window.deleteAndZero();
        }

        juce::Component::SafePointer<juce::Component> owner;
        juce::Component::SafePointer<juce::Component> window;
        std::function<void (int)> finished;
    };

    // Shows a message, question or form. The request is copied into the callback, since the
    // caller's one is gone by the time the user answers.
    void showAlert (const DialogRequest& request, Dialogs::Callback onAnswer)
    {
        // Ownership passes to JUCE here: enterModalState() below is told to delete the window when
        // it is dismissed.
        auto* window = createAlertWindow (request).release();

        const int cancel = request.cancelButton();
        juce::Component::SafePointer<juce::AlertWindow> safeWindow (window);
        auto finished = [request, cancel, safeWindow, onAnswer = std::move (onAnswer)] (int result)
        {
            DialogAnswer answer;
            // Undoes the numbering of createAlertWindow(). With the buttons Replace and Cancel,
            // cancel is 1: result 1 gives index 0 (Replace) and result 0 gives index 1 (Cancel).
            // Without a Cancel button, result 0 gives -1.
            answer.button = result == 0 ? cancel : result - 1;
            // JUCE deletes the window only after its callbacks have run, so the fields can still
            // be read here. They must be read before onAnswer, which may delete the owner and with
            // it the window. Texts are filled in for a dismissed form too.
            if (safeWindow != nullptr)
                for (const auto& field : request.fields)
                    answer.texts[field.name] = field.comboBox ? safeWindow->getComboBoxComponent (field.name)->getText()
                                                              : safeWindow->getTextEditorContents (field.name);
            if (onAnswer)
                onAnswer (answer);
        };

        window->enterModalState (true, new DialogGuard (request.owner, *window, std::move (finished)), true);
    }

    // The parts JUCE's chooser window refers to, built before it and destroyed after it.
    struct ChooserParts
    {
        // Only the side being chosen gets a pattern: "*.brv" for files leaves the folder pattern
        // empty, and choosing a folder gives "*" for folders and nothing for files.
        ChooserParts (const DialogRequest& request, int flags)
            : filter ((flags & juce::FileBrowserComponent::canSelectFiles) != 0 ? request.patterns : juce::String(),
                      (flags & juce::FileBrowserComponent::canSelectDirectories) != 0 ? "*" : juce::String(), {}),
              browser (flags, request.startFile, &filter, nullptr)
        {
        }

        // The browser keeps a pointer to the filter, so the filter must stay declared first: it is
        // then built before the browser and destroyed after it.
        juce::WildcardFileFilter filter;
        juce::FileBrowserComponent browser;
    };

    // JUCE's own chooser window, answering Escape and closing with Cancel.
    class ChooserWindow : private ChooserParts,
                          public juce::FileChooserDialogBox
    {
    public:
        ChooserWindow (const DialogRequest& request, int flags)
            : ChooserParts (request, flags),
              juce::FileChooserDialogBox (request.title, {}, browser, request.kind == DialogKind::saveFile,
                                          browser.findColour (juce::AlertWindow::backgroundColourId))
        {
            setUsingNativeTitleBar (true);
        }

        juce::Array<juce::File> chosenFiles() const
        {
            juce::Array<juce::File> files;
            for (int i = 0; i < browser.getNumSelectedFiles(); ++i)
                files.add (browser.getSelectedFile (i));
            return files;
        }

        bool keyPressed (const juce::KeyPress& key) override
        {
            if (key.isKeyCode (juce::KeyPress::escapeKey))
            {
                // Result 0 reaches the callback in showChooser(), which then leaves the file list
                // empty, as for Cancel.
                exitModalState (0);
                return true;
            }
            return juce::FileChooserDialogBox::keyPressed (key);
        }

        void userTriedToCloseWindow() override { exitModalState (0); }
    };

    void showChooser (const DialogRequest& request, Dialogs::Callback onAnswer)
    {
        using Browser = juce::FileBrowserComponent;
        int flags = 0;
        switch (request.kind)
        {
            case DialogKind::openFile:
                flags = Browser::openMode | Browser::canSelectFiles | (request.multipleFiles ? Browser::canSelectMultipleItems : 0);
                break;
            case DialogKind::saveFile:     flags = Browser::saveMode | Browser::canSelectFiles | Browser::warnAboutOverwriting; break;
            case DialogKind::chooseFolder: flags = Browser::openMode | Browser::canSelectDirectories; break;
            // show() sends only the three file kinds here. Any other kind stops in a debug build
            // and returns without calling onAnswer.
            default: jassertfalse; return;
        }

        auto* window = new ChooserWindow (request, flags);
        if (auto* lookAndFeel = lookAndFeelFor (request))
            window->setLookAndFeel (lookAndFeel);
        window->centreWithDefaultSize (request.owner);

        juce::Component::SafePointer<ChooserWindow> safeWindow (window);
        auto finished = [safeWindow, onAnswer = std::move (onAnswer)] (int result)
        {
            DialogAnswer answer;
            // The selection is read only for a confirmed result: a cancelled chooser may still
            // have files selected, and they must not reach the caller.
            if (result != 0 && safeWindow != nullptr)
                answer.files = safeWindow->chosenFiles();
            if (onAnswer)
                onAnswer (answer);
        };

        window->setVisible (true);
        window->enterModalState (true, new DialogGuard (request.owner, *window, std::move (finished)), true);
    }

    // JUCE closes a menu whose target has gone only on the next mouse event there: the
    // guard closes it at once and drops the answer. Only one menu is open at a time.
    class MenuGuard : private juce::ComponentListener
    {
    public:
        // A SafePointer is null both for a menu that never had an owner and for one whose owner
        // was deleted. hadOwner tells them apart, so that a menu without an owner still answers.
        MenuGuard (juce::Component* ownerComponent, Dialogs::Callback callback)
            : owner (ownerComponent), hadOwner (ownerComponent != nullptr), onAnswer (std::move (callback))
        {
            if (owner != nullptr)
                owner->addComponentListener (this);
        }

        ~MenuGuard() override
        {
            if (owner != nullptr)
                owner->removeComponentListener (this);
        }

        void finished (int itemId)
        {
            if (hadOwner && owner == nullptr)
                return;
            DialogAnswer answer;
            answer.menuItem = itemId;
            if (auto f = std::exchange (onAnswer, nullptr))
                f (answer);
        }

    private:
        void componentBeingDeleted (juce::Component&) override
        {
            // The callback is cleared before the menus are dismissed, so the 0 that a dismissal
            // reports finds nothing to call.
            owner->removeComponentListener (this);
            owner = nullptr;
            onAnswer = nullptr;
            juce::PopupMenu::dismissAllActiveMenus();
        }

        juce::Component::SafePointer<juce::Component> owner;
        const bool hadOwner;
        Dialogs::Callback onAnswer;
    };

    void showPopupMenu (DialogRequest request, Dialogs::Callback onAnswer)
    {
        auto options = request.menuOptions;
        // A target set by the caller wins, since it decides where the menu opens.
        if (request.owner != nullptr && options.getTargetComponent() == nullptr)
            options = options.withTargetComponent (request.owner);
        if (auto* lookAndFeel = lookAndFeelFor (request))
            request.menu.setLookAndFeel (lookAndFeel);

        // std::function needs a copyable callable and the guard cannot be copied, hence the shared
        // pointer. The menu's callback holds it, so the guard listens to the owner until JUCE lets
        // go of that callback.
        auto guard = std::make_shared<MenuGuard> (request.owner, std::move (onAnswer));
        request.menu.showMenuAsync (options, [guard] (int itemId) { guard->finished (itemId); });
    }
}

int DialogRequest::cancelButton() const
{
    // The first button marked as Cancel counts, should several be marked.
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].isCancel)
            return (int) i;
    return -1;
}

DialogAnswer dismissedAnswer (const DialogRequest& request)
{
    DialogAnswer answer;
    answer.button = request.cancelButton();
    return answer;
}

std::unique_ptr<juce::AlertWindow> createAlertWindow (const DialogRequest& request)
{
    auto buttons = request.buttons;
    // A request without buttons still needs a way to be confirmed. This OK is added to the local
    // copy only, so cancelButton() stays -1: OK returns 1 and is answered as index 0, while Escape
    // is answered as -1.
    if (buttons.empty())
        buttons.push_back ({ "OK", false, true });

    auto window = std::make_unique<juce::AlertWindow> (request.title, request.message, iconType (request.icon), request.owner);
    if (auto* lookAndFeel = lookAndFeelFor (request))
        window->setLookAndFeel (lookAndFeel);

    for (const auto& field : request.fields)
    {
        if (field.comboBox)
        {
            window->addComboBox (field.name, field.items, field.label);
            auto* box = window->getComboBoxComponent (field.name);
            if (field.lookAndFeel != nullptr)
                box->setLookAndFeel (field.lookAndFeel);
            box->setEditableText (field.editable);
            // The initial text is set without notifying listeners, and it need not be one of the
            // items.
            box->setText (field.text, juce::dontSendNotification);
        }
        else
        {
            window->addTextEditor (field.name, field.text, field.label, field.password);
        }
    }

    // JUCE's alert window answers Escape and closing with 0: the Cancel button gets 0,
    // the others their index + 1.
    const int cancel = request.cancelButton();
    // For Replace and Cancel, with cancel at 1, Replace returns 1 and Cancel returns 0.
    // showAlert() relies on this numbering, so the two must change together.
    for (int i = 0; i < (int) buttons.size(); ++i)
        window->addButton (buttons[(size_t) i].text, i == cancel ? 0 : i + 1,
                           buttons[(size_t) i].onReturn ? juce::KeyPress (juce::KeyPress::returnKey) : juce::KeyPress());

    // A focused button would take Return for itself: only the explicit shortcut counts.
    for (auto* child : window->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            button->setWantsKeyboardFocus (false);

    return window;
}

void Dialogs::showMessage (juce::Component* owner, DialogIcon icon, const juce::String& title,
                           const juce::String& message, std::function<void()> onClosed)
{
    // OK is not marked as Cancel, so Escape answers -1 instead of 0. The wrapper ignores the index
    // and runs onClosed either way.
    DialogRequest request;
    request.kind = DialogKind::message;
    request.owner = owner;
    request.icon = icon;
    request.title = title;
    request.message = message;
    request.buttons = { { "OK", false, true } };
    show (std::move (request), [onClosed = std::move (onClosed)] (const DialogAnswer&)
    {
        if (onClosed)
            onClosed();
    });
}

void Dialogs::ask (juce::Component* owner, DialogIcon icon, const juce::String& title, const juce::String& message,
                   std::vector<DialogButton> buttons, std::function<void (int)> onAnswer)
{
    DialogRequest request;
    request.kind = DialogKind::question;
    request.owner = owner;
    request.icon = icon;
    request.title = title;
    request.message = message;
    request.buttons = std::move (buttons);
    show (std::move (request), [onAnswer = std::move (onAnswer)] (const DialogAnswer& answer)
    {
        // The index is -1 when the question is dismissed and none of its buttons is marked as
        // Cancel.
        if (onAnswer)
            onAnswer (answer.button);
    });
}

void Dialogs::chooseFiles (juce::Component* owner, DialogKind kind, const juce::String& title, const juce::File& startFile,
                           const juce::String& patterns, std::function<void (const juce::Array<juce::File>&)> onChosen,
                           bool multipleFiles)
{
    jassert (kind == DialogKind::openFile || kind == DialogKind::saveFile || kind == DialogKind::chooseFolder);
    DialogRequest request;
    request.kind = kind;
    request.owner = owner;
    request.title = title;
    request.startFile = startFile;
    request.patterns = patterns;
    request.multipleFiles = multipleFiles;
    show (std::move (request), [onChosen = std::move (onChosen)] (const DialogAnswer& answer)
    {
        if (onChosen)
            onChosen (answer.files);
    });
}

void Dialogs::showMenu (juce::Component* owner, const juce::PopupMenu& menu, std::function<void (int)> onChosen,
                        juce::PopupMenu::Options options)
{
    DialogRequest request;
    request.kind = DialogKind::menu;
    request.owner = owner;
    // The menu is copied into the request, so the caller's may go out of scope once this returns.
    request.menu = menu;
    request.menuOptions = std::move (options);
    show (std::move (request), [onChosen = std::move (onChosen)] (const DialogAnswer& answer)
    {
        if (onChosen)
            onChosen (answer.menuItem);
    });
}

Dialogs& dialogs()
{
    if (auto* replacement = currentReplacement())
        return *replacement;
    // Built on the first call that finds no replacement, and kept until the program ends.
    static SystemDialogs system;
    return system;
}

// Remembers what was in place, so scopes can nest if they end in reverse order. Only a pointer is
// kept: the replacement must outlive this object.
ScopedDialogs::ScopedDialogs (Dialogs& replacement)
    : previous (std::exchange (currentReplacement(), &replacement))
{
}

ScopedDialogs::~ScopedDialogs()
{
    currentReplacement() = previous;
}

void SystemDialogs::show (DialogRequest request, Callback onAnswer)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! displayAvailable())
    {
        // Nothing can be shown: the request is dismissed, later, as a window would be.
        const bool hadOwner = request.owner != nullptr;
        // The pointer is tracked, as the owner may be deleted before the posted call runs. As in
        // MenuGuard, hadOwner separates that case from a request made without an owner.
        juce::Component::SafePointer<juce::Component> owner (request.owner);
        juce::MessageManager::callAsync ([hadOwner, owner, answer = dismissedAnswer (request), onAnswer = std::move (onAnswer)]
        {
            if ((! hadOwner || owner != nullptr) && onAnswer)
                onAnswer (answer);
        });
        return;
    }

    switch (request.kind)
    {
        case DialogKind::message:
        case DialogKind::question:
        case DialogKind::form:         showAlert (request, std::move (onAnswer)); break;
        case DialogKind::openFile:
        case DialogKind::saveFile:
        case DialogKind::chooseFolder: showChooser (request, std::move (onAnswer)); break;
        // The request is moved because showPopupMenu() takes its own copy, on whose menu it sets
        // the look-and-feel.
        case DialogKind::menu:         showPopupMenu (std::move (request), std::move (onAnswer)); break;
    }
}
}
