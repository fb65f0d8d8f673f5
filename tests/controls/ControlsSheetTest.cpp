/*
 * Draws the sheet of controls once for each revision and saves both pictures as PNG files. The
 * picture's size is all that is compared.
 */
#include "ControlsSheet.h"
#include "ControlsTestSupport.h"

#include <platform/DefaultFont.h>
#include <support/TestFolders.h>

#include <gtest/gtest.h>

namespace brivane::test
{
namespace
{
    TEST (ControlsSheet, RendersBothRevisions)
    {
        platform::pinDefaultSansSerif();
        for (auto revision : { CoreRevision::vintage, CoreRevision::reverb })
        {
            // Declared before the core, so the folders outlast everything that uses them.
            ScopedXdgFolders folders;
            TestCore core (revision);
            for (auto name : { "Factory/Init.brv", "Factory/Warm Tape.brv", "User/Lo-Fi Keys.brv" })
                core.writePreset (name);
            core.presets().loadPreset (core.presets().getRootPresetDirectory().getChildFile ("Factory/Warm Tape.brv"));
            ControlsSheet sheet (core.pluginCore(), revision);
            // Lets queued updates reach the controls before the picture is taken.
            dispatchPendingMessages();
            const auto picture = snapshot (sheet);
            EXPECT_EQ (picture.getBounds(), juce::Rectangle<int> (ControlsSheet::width, ControlsSheet::height));
            // Named after the revision, so the second picture doesn't overwrite the first.
            writePng (picture, snapshotFolder().getChildFile (juce::String ("core-controls/") + (revision == CoreRevision::reverb ? "reverb" : "vintage") + ".png"));
        }
    }
}
}
