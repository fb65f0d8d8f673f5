#pragma once

#include "ProcessorHarness.h"

#include <products/revalo/editor/BrivaneRevaloAudioProcessorEditor.h>

#include <memory>

namespace revalo::test
{
    using Editor = BrivaneRevaloAudioProcessorEditor;

    // A processor in a temporary XDG tree, and its editors opened as a host opens them.
    class EditorFixture : public ProcessorFixture
    {
    protected:
        static std::unique_ptr<Editor> open (BrivaneRevaloAudioProcessor&);
        std::unique_ptr<Editor> open() { return open (*processor); }

        juce::File settingsFile() const;
    };
}
