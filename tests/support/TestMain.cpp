#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "TestFolders.h"

namespace brivane::test::xpointer { void ignoreErrors(); }

// JUCE's message manager and singletons exist for the whole run; only tests that open
// windows need a display.
// The XDG folders point into a temporary tree for the whole run too, so nothing a test
// does (or a plug-in it loads) touches the real home folder.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    brivane::test::xpointer::ignoreErrors();
    brivane::test::ScopedXdgFolders folders;
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
