/*
 * Checks how the editor window and the single view inside it get their size. The stored size index
 * picks a scale at opening; the view keeps its 978 by 615 layout and is only transformed, while
 * the window takes the scaled size. After that, the window follows the message of the view's own
 * size record, not other broadcasters or the parameter. Each rig starts at index 0 unless told
 * otherwise, hence the width of 733.
 */
#include "EditorRig.h"

namespace fennrow::test
{
namespace
{
    struct SizeCase
    {
        int index;
        float scale;
        int width, height;
    };

    // The window size is 978 by 615 times the scale with the fraction dropped, not rounded: 978 *
    // 0.75 = 733.5 gives 733, and 978 * 0.875 = 855.75 gives 855.
    const SizeCase sizes[] { { 0, 0.75f, 733, 461 }, { 1, 0.875f, 855, 538 }, { 2, 1.0f, 978, 615 } };

    // Bounds are relative to the parent and leave out its transform, so they change only if the
    // layout itself does.
    std::vector<juce::Rectangle<int>> childBounds (juce::Component& parent)
    {
        std::vector<juce::Rectangle<int>> bounds;
        for (auto* child : parent.getChildren())
            bounds.push_back (child->getBounds());
        return bounds;
    }

    TEST (FennrowEditorWindow, TakesTheStoredSizeAndScalesTheWholeView)
    {
        for (const auto& size : sizes)
        {
            // A new rig for each size, because an editor that is already open ignores a new index.
            EditorRig rig;
            rig.setSizeIndex (size.index);
            auto& editor = rig.open();

            EXPECT_EQ (editor.getWidth(), size.width) << size.index;
            EXPECT_EQ (editor.getHeight(), size.height) << size.index;
            EXPECT_EQ (rig.view().getBounds(), juce::Rectangle<int> (0, 0, 978, 615)) << size.index;
            EXPECT_TRUE (rig.view().getTransform() == juce::AffineTransform::scale (size.scale)) << size.index;
            EXPECT_TRUE (editor.isResizable());
            EXPECT_TRUE (editor.isOpaque());
            EXPECT_EQ (rig.view().getParentComponent(), &editor);
            EXPECT_EQ (editor.getNumChildComponents(), 1);
        }
    }

    TEST (FennrowEditorWindow, AHostResizeMovesNothingAndUncoversTheWindowFill)
    {
        EditorRig rig;
        rig.setSizeIndex (1);
        auto& editor = rig.open();
        const auto before = childBounds (rig.view());

        editor.setSize (1000, 700);

        EXPECT_EQ (rig.view().getBounds(), juce::Rectangle<int> (0, 0, 978, 615));
        EXPECT_TRUE (rig.view().getTransform() == juce::AffineTransform::scale (0.875f));
        EXPECT_EQ (childBounds (rig.view()), before);

        const auto picture = snapshot (editor);
        const auto fill = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
        // At 0.875 the view covers about 855 by 538, so this point and (900, 100) lie outside it
        // and (800, 500) inside.
        EXPECT_EQ (picture.getPixelAt (990, 690), fill.withAlpha (1.0f));
        EXPECT_EQ (picture.getPixelAt (900, 100), fill.withAlpha (1.0f));
        EXPECT_NE (picture.getPixelAt (800, 500), fill.withAlpha (1.0f));
    }

    TEST (FennrowEditorWindow, OnlyTheViewsSizeRecordResizesIt)
    {
        EditorRig rig;
        auto& editor = rig.open();
        ASSERT_EQ (editor.getWidth(), 733);

        // Another broadcaster's message changes nothing, even with a new size waiting.
        juce::ChangeBroadcaster other;
        other.addChangeListener (&editor);
        // With index 2 waiting, a wrongly accepted message would show as a width of 978.
        rig.view().editorInfo.currentIndex = 2;
        other.sendSynchronousChangeMessage();
        EXPECT_EQ (editor.getWidth(), 733);
        other.removeChangeListener (&editor);

        // The record's own message resizes, also to the size it already has.
        rig.view().editorInfo.sendSynchronousChangeMessage();
        // The synchronous message has run the listener before it returns, so the new size can be
        // read without dispatching messages.
        EXPECT_EQ (editor.getBounds().getWidth(), 978);
        EXPECT_EQ (editor.getBounds().getHeight(), 615);
        EXPECT_TRUE (rig.view().getTransform() == juce::AffineTransform::scale (1.0f));
    }

    TEST (FennrowEditorWindow, AnOpenEditorKeepsItsSizeWhenTheParameterChanges)
    {
        EditorRig rig;
        auto& editor = rig.open();
        rig.setSizeIndex (2);
        // Lets any resize that was merely posted happen before the width is read.
        EditorRig::settleMessages();
        EXPECT_EQ (editor.getWidth(), 733);
    }
}
}
