#pragma once

#include "RecordingLauncher.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

// The manuals the build sets (tools/manual), as the install command places them.
namespace brivane::test
{
    // "<build>/install-docs/<product>/<product> Manual.pdf".
    juce::File builtManual (const juce::String& productName);

    // Copies the product's "<build>/install-docs/<product>/" into
    // "<XDG data>/doc/Brivane/<product>/", as tools/install.sh does, and returns where the
    // manual lies there. Use it under ScopedXdgFolders.
    juce::File installBuiltManual (const juce::String& productName);

    // Whether the launcher was asked once, and only, to reveal the installed manual of that
    // product, so that the file manager shows the folder holding the manual the build set.
    ::testing::AssertionResult revealedTheInstalledManual (const RecordingLauncher&, const juce::String& productName);
}
