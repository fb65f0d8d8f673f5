#include "BrivaneRevaloPresetMenuComponent.h"

namespace
{
    // Where each child sits in design coordinates; buttons take their image's size.
    struct Place
    {
        std::unique_ptr<juce::QVTImageButton> juce::BrivanePresetMenuComponent::*button;
        int x, y;
    };

    const Place buttonPlaces[] { { &juce::BrivanePresetMenuComponent::loadButton, 0, 9 },
                                 { &juce::BrivanePresetMenuComponent::saveButton, 40, 9 },
                                 { &juce::BrivanePresetMenuComponent::previousButton, 294, 11 },
                                 { &juce::BrivanePresetMenuComponent::nextButton, 294, 25 } };

    const juce::Rectangle<int> namePlace { 71, 8, 220, 29 };
}

BrivaneRevaloPresetMenuComponent::BrivaneRevaloPresetMenuComponent (juce::PresetManagerModel& model)
    : juce::BrivanePresetMenuComponent (model)
{
    for (const auto& place : buttonPlaces)
        addAndMakeVisible (*(this->*place.button));

    // The editor places the bar beside its window, where nothing of it is seen: the Tab key
    // must not take the focus there (the framework's components, buttons and an editable
    // label want it by default).
    setWantsKeyboardFocus (false);
    for (auto* child : getChildren())
        child->setWantsKeyboardFocus (false);
}

void BrivaneRevaloPresetMenuComponent::resized()
{
    const auto s = componentScale;
    const auto scaled = [s] (int v) { return juce::roundToInt ((float) v * s); };

    for (const auto& place : buttonPlaces)
    {
        auto& button = *(this->*place.button);
        button.setBounds (scaled (place.x), scaled (place.y), scaled (button.imageWidth), scaled (button.imageHeight));
    }

    nameLabel.setBounds (scaled (namePlace.getX()), scaled (namePlace.getY()), scaled (namePlace.getWidth()),
                         scaled (namePlace.getHeight()));
    nameLabel.setFont (nameLabel.getFont().withHeight ((float) getWidth() * 0.05f));
}
