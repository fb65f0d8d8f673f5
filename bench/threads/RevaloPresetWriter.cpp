#include <products/revalo/BrivaneRevaloAudioProcessor.h>

#include <framework/qvt/editor/PresetMenuShared.h>

#include <iostream>

// Revalo ships no factory presets: the preset-walk benchmark's trees take one preset file that
// Revalo itself writes, as its "Save as new preset" does (a fresh processor's preset), put in
// the Factory folder beside the User tree. Prints the file's path; XDG_DATA_HOME says where.
int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    BrivaneRevaloAudioProcessor processor;
    const auto& model = *processor.presetModel;
    const auto file = model.getPresetFolder().getChildFile ("Factory").getChildFile ("Revalo." + model.extension);
    const auto xml = processor.getPresetXml();
    if (xml == nullptr || ! file.getParentDirectory().createDirectory().wasOk() || ! juce::writePresetXml (*xml, file)
        || ! model.isValidPresetFile (file.getFullPathName()))
    {
        std::cerr << "Brivane Revalo preset: cannot write " << file.getFullPathName() << std::endl;
        return 1;
    }
    std::cout << file.getFullPathName() << std::endl;
    return 0;
}
