#pragma once

#include <stdexcept>
#include <string>

// Turns the Turtle files that JUCE's LV2 helper writes into a bundle (manifest.ttl, dsp.ttl,
// ui.ttl) into valid LV2, keeping what hosts read. Each function takes a file's text as JUCE
// writes it and returns the corrected text; cleaning a cleaned text changes nothing. A text
// without the statements the correction relies on is refused with MetadataError, naming what
// is missing, so that a change in JUCE's output stops the build instead of passing unseen.
namespace brivane::lv2
{
    struct MetadataError : std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };

    // Presets named "" get the name the VST3 program has ("Default"); the property each
    // preset's state sets is defined and labelled; the plug-in's data names ui.ttl as well,
    // so that hosts read the editor's features (which say whether the window may be resized).
    std::string cleanManifest (const std::string& text);

    // Parameters lose the port-only properties (lv2:portProperty, pg:group) and their scale
    // points take plain values within their minimum and maximum; the parameter groups that
    // only parameters used go; the plug-in is typed doap:Project for its doap properties, and
    // an empty maintainer address is dropped.
    std::string cleanDsp (const std::string& text);

    // The editor's features and extension data, each declared as what it is: it resizes
    // itself through the host's ui:resize, and the user does not resize it (ui:noUserResize),
    // so the host window follows the editor's own size.
    std::string cleanUi (const std::string& text);
}
