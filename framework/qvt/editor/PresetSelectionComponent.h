#pragma once

#include <framework/qvt/controls/PopupMenuLookAndFeel.h>
#include <framework/qvt/controls/QVTArrowButton.h>
#include <framework/qvt/controls/QVTComponentBase.h>

#include <functional>
#include <memory>

namespace juce
{
    // The name box of the framework preset bar: the current preset's name between a
    // previous and a next arrow. It has no preset logic; the bar installs the callbacks.
    class PresetSelectionComponent : public QVTComponentBase,
                                     public Button::Listener,
                                     public Label::Listener
    {
    public:
        PresetSelectionComponent();
        ~PresetSelectionComponent() override;

        // A press that started on the name label calls onNameClicked.
        void mouseDown (const MouseEvent&) override;
        // Arrows 0.1 x the width each, the label between them with 1-pixel gaps; the
        // label's font height is width x 20 / 300.
        void resized() override;
        void labelTextChanged (Label*) override {}
        // A committed edit that changes the name calls onNameEdited; an edit given up
        // (Escape, focus lost) or left unchanged does not.
        void editorHidden (Label*, TextEditor&) override;
        void buttonClicked (Button*) override;

        std::function<void()> onPrevious;
        std::function<void()> onNext;
        std::function<void (const MouseEvent&)> onNameClicked;
        std::function<void (const String&)> onNameEdited;

        QVT::PopupMenuLookAndFeel lookAndFeel; // the arrows'
        Label nameLabel;
        String currentName;                    // the name last shown
        std::unique_ptr<QVTArrowButton> previousButton, nextButton;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSelectionComponent)
    };

    // An empty row component for preset rows of a popup that carry an icon: it draws
    // nothing and leaves the row its default size.
    class CustomComponent : public PopupMenu::CustomComponent
    {
    public:
        CustomComponent() : PopupMenu::CustomComponent (true) {}

        void paint (Graphics&) override {}
        void getIdealSize (int&, int&) override {}
    };
}
