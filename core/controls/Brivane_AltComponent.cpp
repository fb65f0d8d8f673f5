#include "Brivane_AltComponent.h"

namespace brivane
{
Brivane_AltComponent::Brivane_AltComponent()
{
    // Hears the moves over its children too.
    addMouseListener (this, true);
    setWantsKeyboardFocus (true);
}

Brivane_AltComponent::~Brivane_AltComponent()
{
    removeMouseListener (this);
}

void Brivane_AltComponent::mouseMove (const juce::MouseEvent& e)
{
    show (e.mods.isShiftDown());
}

void Brivane_AltComponent::mouseExit (const juce::MouseEvent&)
{
    // Also heard when the pointer passes from one child to another, or when the swap hides
    // the child under it: the move that JUCE sends next over the group sets the state again.
    show (false);
}

void Brivane_AltComponent::show (bool alternate)
{
    if (primaryComponent == nullptr || alternateComponent == nullptr)
        return;
    primaryComponent->setVisible (! alternate);
    alternateComponent->setVisible (alternate);
}
}
