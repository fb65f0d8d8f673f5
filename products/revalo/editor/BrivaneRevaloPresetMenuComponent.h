#pragma once

#include <framework/qvt/editor/BrivanePresetMenuComponent.h>

// Revalo's preset bar: the maker bar with the product's layout of its children. Load and
// save at the left, the name after them, previous above next at the right; each button at
// the size of the image its owner recorded (0 x 0 until one is given).
class BrivaneRevaloPresetMenuComponent : public juce::BrivanePresetMenuComponent
{
public:
    explicit BrivaneRevaloPresetMenuComponent (juce::PresetManagerModel& model);
    ~BrivaneRevaloPresetMenuComponent() override = default;

    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrivaneRevaloPresetMenuComponent)
};
