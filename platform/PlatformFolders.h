#pragma once

#include <juce_core/juce_core.h>

// The products name macOS folders; on Linux they live in the XDG folders.
// This is the only unit that knows which.
namespace brivane::platform
{
    // Per-user data: $XDG_DATA_HOME, or ~/.local/share.
    // Stands in for the system library folder ("/Library"), which a user cannot write here.
    juce::File userDataFolder();

    // Per-user settings: $XDG_CONFIG_HOME, or ~/.config.
    // Stands in for "~/Library/Application Support".
    juce::File userConfigFolder();

    // Settings shared by all users: the first entry of $XDG_CONFIG_DIRS, or /etc/xdg.
    juce::File systemConfigFolder();

    // Where the maker installs each product's folder with its manual and licences:
    // "<data>/doc". Stands in for the global applications folder ("/Applications").
    juce::File applicationsFolder();

    // "<data>/Audio/Presets": the root below which each maker keeps its preset folders.
    juce::File audioPresetsFolder();

    // Where the user's plug-in bundles are installed.
    juce::File userVst3Folder();
    juce::File userVst2Folder();
    juce::File userLv2Folder();

    // The real path of an existing file or folder, with every link resolved; the file as
    // given when it does not exist or cannot be resolved.
    juce::File canonicalFile (const juce::File& file);
}
