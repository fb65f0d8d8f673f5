#pragma once

#include "QVTComponentBase.h"

#include <framework/qvt/QVTMidiMappingsModel.h>

namespace juce
{
    // The rows of the MIDI-mappings panel: components of equal height stacked 3 pixels
    // apart, each a fiftieth of the grid's width high; at least 200 pixels high, reading
    // "No MIDI mappings" while it has no rows. It owns its rows (deleted last first).
    class QVTMidiMappingGrid : public QVTComponentBase
    {
    public:
        QVTMidiMappingGrid() = default;
        ~QVTMidiMappingGrid() override = default;

        void paint (Graphics&) override;
        void resized() override;

        // Sizes the grid to its rows at its current width and places them.
        void layoutRows();

        QVTMidiMappingsModel* mappingsModel = nullptr; // the processor's; not owned, not read here
        OwnedArray<Component> rows;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTMidiMappingGrid)
    };

    // The overlay listing MIDI mappings: "MIDI Mappings" over a scrolling grid of rows.
    // The editor keeps it over its whole area, hidden until a product shows it; a click on
    // it hides it.
    class QVTMidiMappingsComponent : public QVTComponentBase
    {
    public:
        // Scrolls the grid, over a faint grey.
        class GridViewport : public Viewport
        {
        public:
            GridViewport() : Viewport (String()) {}
            void paint (Graphics&) override;
        };

        QVTMidiMappingsComponent();
        ~QVTMidiMappingsComponent() override;

        void mouseDown (const MouseEvent&) override;
        void paint (Graphics&) override;
        void resized() override;

        GridViewport viewport;
        QVTMidiMappingGrid grid;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTMidiMappingsComponent)
    };
}
