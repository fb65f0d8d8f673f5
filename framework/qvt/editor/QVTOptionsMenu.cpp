// The editor base's options menu: live sets and MIDI mappings through file choosers.
#include "QVTAudioProcessorEditorBase.h"

#include <platform/Dialogs.h>

namespace platform = brivane::platform;

namespace
{
    template <typename Model>
    std::function<void (const juce::File&)> loadInto (Model& model)
    {
        return [&model] (const juce::File& file) { model.loadFromFile (file); };
    }

    // Loading what was written makes it the model's current file.
    template <typename Model>
    std::function<void (const juce::File&)> saveAndLoad (Model& model)
    {
        return [&model] (const juce::File& file)
        {
            if (model.saveToFile (file))
                model.loadFromFile (file);
        };
    }
}

void QVTAudioProcessorEditorBase::buildOptionsMenu()
{
    optionsMenu->clear();

    auto* p = frameworkProcessor();
    if (p == nullptr)
        return;
    if (p->liveSetsEnabled)
        addLiveOptionsToMenu (optionsMenu.get());
    if (p->midiMappingsEnabled)
        addMIDIOptionsToMenu (optionsMenu.get());
}

void QVTAudioProcessorEditorBase::addLiveOptionsToMenu (juce::PopupMenu* menu)
{
    menu->addSectionHeader ("Live");
    menu->addItem ("Load Live Set...", menuAction (&QVTAudioProcessorEditorBase::loadLiveSet));
    menu->addItem ("Save Live Set...", menuAction (&QVTAudioProcessorEditorBase::saveLiveSet));
    menu->addItem ("Clear Current Live Set", menuAction (&QVTAudioProcessorEditorBase::clearLiveSet));
}

void QVTAudioProcessorEditorBase::addMIDIOptionsToMenu (juce::PopupMenu* menu)
{
    menu->addSectionHeader ("MIDI");
    menu->addItem ("Load MIDI Mappings...", menuAction (&QVTAudioProcessorEditorBase::loadMidiMappings));
    menu->addItem ("Save MIDI Mappings...", menuAction (&QVTAudioProcessorEditorBase::saveMidiMappings));
}

std::function<void()> QVTAudioProcessorEditorBase::menuAction (void (QVTAudioProcessorEditorBase::*action)())
{
    // JUCE runs a chosen item's action a moment after the menu closes.
    return [editor = juce::Component::SafePointer<QVTAudioProcessorEditorBase> (this), action]
    {
        if (editor != nullptr)
            (editor.getComponent()->*action)();
    };
}

//==============================================================================
void QVTAudioProcessorEditorBase::chooseModelFile (const qvt::ModelFile& model, juce::File folder, bool save,
                                                   const juce::String& title,
                                                   std::function<void (const juce::File&)> then)
{
    folder.createDirectory(); // a folder that cannot be made leaves the chooser where it can start

    const auto extension = model.extension;
    // The service answers only while this editor exists: closing it cancels the chooser.
    platform::dialogs().chooseFiles (this, save ? platform::DialogKind::saveFile : platform::DialogKind::openFile, title,
                                    folder, "*." + extension,
                                    [this, save, extension, title, then] (const juce::Array<juce::File>& files)
    {
        if (files.isEmpty())
            return;

        const auto chosen = files.getFirst();
        if (! save || chosen.hasFileExtension (extension))
        {
            then (chosen);
            return;
        }

        // Choosers here add no extension, and a file without it would be refused on loading
        // and hidden from the load chooser: add it, asking before replacing a file of that
        // name, which the chooser did not ask about.
        const auto file = chosen.getSiblingFile (chosen.getFileName() + "." + extension);
        if (! file.exists())
        {
            then (file);
            return;
        }

        platform::dialogs().ask (this, platform::DialogIcon::warning, title,
                                "\"" + file.getFileName() + "\" already exists. Do you want to replace it?",
                                { { "Replace", false, true }, { "Cancel", true, false } },
                                [file, then] (int button)
                                {
                                    if (button == 0)
                                        then (file);
                                });
    });
}

void QVTAudioProcessorEditorBase::loadLiveSet()
{
    if (auto* p = frameworkProcessor())
        chooseModelFile (*p->liveModel, p->liveModel->getLiveSetFolder(), false, "Load Live Set", loadInto (*p->liveModel));
}

void QVTAudioProcessorEditorBase::saveLiveSet()
{
    if (auto* p = frameworkProcessor())
        chooseModelFile (*p->liveModel, p->liveModel->getLiveSetFolder(), true, "Save Live Set", saveAndLoad (*p->liveModel));
}

void QVTAudioProcessorEditorBase::clearLiveSet()
{
    if (auto* p = frameworkProcessor())
        for (auto& group : p->liveModel->groups)
            for (auto& scene : group.scenes)
                scene.preset = juce::File();
}

void QVTAudioProcessorEditorBase::loadMidiMappings()
{
    if (auto* p = frameworkProcessor())
        chooseModelFile (*p->midiMappingsModel, p->midiMappingsModel->getMappingsFolder(), false, "Load MIDI Mappings",
                         loadInto (*p->midiMappingsModel));
}

void QVTAudioProcessorEditorBase::saveMidiMappings()
{
    if (auto* p = frameworkProcessor())
        chooseModelFile (*p->midiMappingsModel, p->midiMappingsModel->getMappingsFolder(), true, "Save MIDI Mappings",
                         saveAndLoad (*p->midiMappingsModel));
}
