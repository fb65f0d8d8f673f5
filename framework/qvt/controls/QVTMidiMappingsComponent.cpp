#include "QVTMidiMappingsComponent.h"
#include "QVTOverlayLook.h"

namespace juce
{
void QVTMidiMappingGrid::paint (Graphics& g)
{
    if (! rows.isEmpty())
        return;

    g.setColour (Colour (0xFFFFFFFF));
    g.setFont ((float) getHeight() * 0.1f);
    qvt::overlay::drawLine (g, "No MIDI mappings", { 0, 100, getWidth(), 50 });
}

void QVTMidiMappingGrid::resized()
{
    layoutRows();
}

void QVTMidiMappingGrid::layoutRows()
{
    const auto rowHeight = (int) ((double) getWidth() * 0.02);
    setSize (getWidth(), jmax (200, (rowHeight + 3) * rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        rows[i]->setBounds (0, i * (rowHeight + 3), getWidth(), rowHeight);
}

//==============================================================================
void QVTMidiMappingsComponent::GridViewport::paint (Graphics& g)
{
    g.setColour (Colour (0xFF555555).withAlpha (0.2f));
    g.fillRect (getLocalBounds());
}

QVTMidiMappingsComponent::QVTMidiMappingsComponent()
{
    addAndMakeVisible (grid);
    viewport.setViewedComponent (&grid, false);
    viewport.setScrollBarsShown (true, false, false, false);
    viewport.getVerticalScrollBar().setColour (ScrollBar::thumbColourId, Colour (0xFFC0C0C0));
    addAndMakeVisible (viewport);
}

QVTMidiMappingsComponent::~QVTMidiMappingsComponent()
{
    viewport.setViewedComponent (nullptr, false);
}

void QVTMidiMappingsComponent::mouseDown (const MouseEvent&)
{
    setVisible (false);
}

void QVTMidiMappingsComponent::paint (Graphics& g)
{
    qvt::overlay::paintBackground (g, *this);
    qvt::overlay::drawLine (g, "MIDI Mappings", { 0, 20, getWidth(), 50 });
}

void QVTMidiMappingsComponent::resized()
{
    const auto width = jmax (0, getWidth() - 100);
    viewport.setBounds (50, 70, width, jmax (0, getHeight() - 140));
    // The viewport keeps the grid at its scroll position; only the grid's size is ours.
    grid.setSize (width, 0);
}
}
