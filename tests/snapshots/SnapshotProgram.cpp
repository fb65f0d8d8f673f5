// Renders every registered sheet at every size and mode into PNG files and checks each
// picture's size. Run by CTest as one test; the folder is its argument.
#include "SnapshotRegistry.h"

#include <platform/DefaultFont.h>
#include <support/GuiTestKit.h>
#include <support/MessageDispatch.h>
#include <support/TestFolders.h>

#include <iostream>

namespace brivane::test::xpointer { void ignoreErrors(); }

namespace brivane::snapshots
{
namespace
{
    // A static inside a function, because registrations in other source files run during static
    // initialisation in no fixed order between files. The first one to call this creates the list.
    std::vector<Sheet>& sheets()
    {
        static std::vector<Sheet> all;
        return all;
    }

    // Holds a processor together with its editor. The editor may be null after construction, so
    // editorOf checks it before anyone can call component().
    class EditorSubject : public Subject
    {
    public:
        EditorSubject (std::unique_ptr<juce::AudioProcessor> p) : processor (std::move (p))
        {
            editor.reset (processor->createEditorIfNeeded());
        }

        ~EditorSubject() override
        {
            // The editor goes first, since it refers to the processor and must not outlive it.
            editor.reset();
            processor.reset();
        }

        juce::Component& component() override { return *editor; }

        std::unique_ptr<juce::AudioProcessor> processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
    };

    // Runs what the component posted and what its timers do at first, until the message
    // queue stays quiet for a few timer periods (or two seconds have passed).
    void pumpAsynchronousSteps()
    {
        // The limit is for editors whose timers never stop: they keep every round busy, so the
        // quiet count alone would never end the loop.
        const auto end = juce::Time::getMillisecondCounterHiRes() + 2000.0;
        int quietRounds = 0;
        while (quietRounds < 3 && juce::Time::getMillisecondCounterHiRes() < end)
        {
            int ran = test::dispatchPendingMessages();
            // The condition returns false on purpose, so the wait lasts its full 40 ms and counts
            // whatever runs meanwhile. Three quiet rounds in a row are needed; a single message
            // sets the count back to 0.
            test::dispatchUntil ([&ran] { ran += test::dispatchPendingMessages(); return false; }, 40);
            quietRounds = ran == 0 ? quietRounds + 1 : 0;
        }
    }

    // For example, "Warm Tape" becomes "warm-tape"; characters not allowed in file names are
    // removed.
    juce::String fileNamePart (const juce::String& text)
    {
        return juce::File::createLegalFileName (text.toLowerCase().replaceCharacter (' ', '-'));
    }
}

// Runs before main, when JUCE is not yet initialised, so it just stores the sheet; its callbacks
// are first called from main.
Registration::Registration (Sheet sheet)
{
    sheets().push_back (std::move (sheet));
}

const std::vector<Sheet>& registeredSheets()
{
    return sheets();
}

std::unique_ptr<Subject> editorOf (std::unique_ptr<juce::AudioProcessor> processor,
                                   const std::function<void (juce::AudioProcessor&)>& prepare)
{
    // Comes before the editor is made, so that prepare can set up what the editor reads on
    // creation.
    if (prepare)
        prepare (*processor);
    auto subject = std::make_unique<EditorSubject> (std::move (processor));
    return subject->editor != nullptr ? std::move (subject) : nullptr;
}
}

int main (int argc, char** argv)
{
    using namespace brivane;
    if (argc < 2)
    {
        std::cerr << "usage: brivane_snapshots <folder>\n";
        return 2;
    }
    // A relative argument counts from the working directory; an absolute path is taken as it is.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    test::xpointer::ignoreErrors();
    // Declared before the JUCE initialiser and therefore destroyed after it, so the folders remain
    // in place until JUCE has shut down.
    test::ScopedXdgFolders xdg;
    juce::ScopedJuceInitialiser_GUI juce;
    platform::pinDefaultSansSerif();
    // A new virtual display puts the pointer in the middle of the screen, where a dialog
    // would open under it and show a hover look.
    test::ScreenWatcher().parkPointer();

    int failures = 0, pictures = 0;
    for (const auto& sheet : snapshots::registeredSheets())
    {
        for (int s = 0; s < sheet.sizes.size(); ++s)
        {
            for (int m = 0; m < sheet.modes.size(); ++m)
            {
                const snapshots::Shot shot { sheet.sizes[s], sheet.modes[m], s, m };
                const auto file = folder.getChildFile (snapshots::fileNamePart (sheet.product))
                                      .getChildFile (snapshots::fileNamePart (shot.size) + "-" + snapshots::fileNamePart (shot.mode) + ".png");
                // A sheet returns null when it could not build its subject; that counts as one
                // failure and the other shots still run.
                auto subject = sheet.create (shot);
                if (subject == nullptr)
                {
                    std::cerr << "FAILED " << file.getFullPathName() << ": nothing to photograph\n";
                    ++failures;
                    continue;
                }
                // The order matters: pump first, then component(), which may run a late stage,
                // then the snapshot with no dispatching in between.
                snapshots::pumpAsynchronousSteps();
                auto& component = subject->component();
                const auto image = test::snapshot (component);
                const auto expected = sheet.expectedSize ? sheet.expectedSize (shot) : component.getLocalBounds();

                // The first check that fails supplies the message. The file is written only when
                // the size is right, and the subject's own check comes last, so a picture it
                // rejects is already on disk to be looked at.
                juce::String problem;
                if (expected.isEmpty())
                    problem = "the component has no size";
                else if (image.getWidth() != expected.getWidth() || image.getHeight() != expected.getHeight())
                    problem = "the picture is " + juce::String (image.getWidth()) + " x " + juce::String (image.getHeight())
                              + ", not " + juce::String (expected.getWidth()) + " x " + juce::String (expected.getHeight());
                else if (! test::writePng (image, file))
                    problem = "could not write the file";
                else if (const auto wrong = subject->problem(); wrong.isNotEmpty())
                    problem = "it does not show what it says: " + wrong;

                // The subject is destroyed before its leftover messages are dispatched, so they
                // cannot run into the next shot. The component reference is dead from here on; the
                // image is still used below.
                subject.reset();
                test::dispatchPendingMessages();
                if (problem.isNotEmpty())
                {
                    std::cerr << "FAILED " << file.getFullPathName() << ": " << problem << "\n";
                    ++failures;
                    continue;
                }
                ++pictures;
                std::cout << file.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
            }
        }
    }

    std::cout << pictures << " passed, " << failures << " failed\n";
    // A run without a single picture fails too, so an empty list of sheets cannot pass as a
    // success.
    return failures == 0 && pictures > 0 ? 0 : 1;
}
