// Measures what a product's manual states, so that the manual follows the code:
//
//     brivane_manual_facts <fennrow|halcyra|revalo> <folder>
//
// writes into <folder>
//   parameters.tsv  id, group, name, range, unit, default of every parameter, as the host
//                   lists and shows them (the processor's own definitions and texts);
//   controls.tsv    key, x, y of the numbered marks on the controls the picture names;
//   editor.png      the editor at its largest size, drawn at twice its pixels;
//   facts.tsv       version, editor sizes, folders and files.
// It draws without a display (any DISPLAY is ignored, so the picture is the same with or
// without one) and keeps its folders and settings in a scratch tree inside <folder>.
#include "ManualFacts.h"

#include <core/IPluginCore.h>
#include <core/PluginCore.h>
#include <core/PreferenceManager.h>
#include <core/PresetManager.h>
#include <platform/DefaultFont.h>
#include <platform/PlatformFolders.h>

#include <cstdlib>
#include <iostream>

namespace juce
{
    // JUCE's own step of its Linux message loop (modal loops are off in this build).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace brivane::manual
{
void chooseCoreSize (IPluginCore& core, int sizeIndex)
{
    auto* size = core.getParameterTree().getParameter (kParameter_GlobalUISize);
    size->setValueNotifyingHost (size->convertTo0to1 ((float) sizeIndex));
}

juce::StringPairArray coreValues (IPluginCore& core)
{
    juce::StringPairArray values;
    const auto& info = core.getProductInfo();
    auto& presets = core.getPresetManager();
    values.set ("version", info.version);
    values.set ("presets.extension", info.shortCode);
    values.set ("presets.default", info.defaultPresetName);
    values.set ("folder.factoryPresets", presets.getFactoryPresetDirectory().getFullPathName());
    values.set ("folder.userPresets", presets.getUserPresetDirectory().getFullPathName());
    values.set ("file.settings", PreferenceManager::settingsFileFor (info, platform::userConfigFolder()).getFullPathName());
    return values;
}

namespace
{
    // Runs what the editor posted while it opened; its timers are not waited for.
    void runPendingMessages()
    {
        for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
    }

    // "20 Hz" -> ("20", "Hz"); "On" -> ("On", "").
    std::pair<juce::String, juce::String> numberAndUnit (const juce::String& text)
    {
        const auto t = text.trim();
        int i = 0;
        if (t[i] == '-' || t[i] == '+')
            ++i;
        const int digits = i;
        while (juce::CharacterFunctions::isDigit (t[i]) || t[i] == '.')
            ++i;
        if (i == digits || (t[i] != 0 && t[i] != ' '))
            return { t, {} };
        return { t.substring (0, i), t.substring (i).trim() };
    }

    // Parameters outside any group belong to the whole plug-in: they go under its name.
    juce::String groupOf (juce::AudioProcessor& processor, juce::AudioProcessorParameter* parameter)
    {
        const auto path = processor.getParameterTree().getGroupsForParameter (parameter);
        return path.isEmpty() ? processor.getName() : path.getLast()->getName();
    }

    // One line per parameter: the range is the texts of its two ends (every choice for a
    // discrete one), the unit is the label or what the texts of the ends and the default
    // share after their numbers.
    juce::String parameterLines (juce::AudioProcessor& processor)
    {
        juce::String lines;
        for (auto* parameter : processor.getParameters())
        {
            auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
            if (withId == nullptr)
                continue;
            const auto low = parameter->getText (0.0f, 1024), high = parameter->getText (1.0f, 1024);
            const auto byDefault = parameter->getText (parameter->getDefaultValue(), 1024);
            juce::String range, unit = parameter->getLabel(), defaultText = byDefault;

            const auto steps = parameter->getNumSteps();
            if (parameter->isDiscrete() && steps <= 32)
            {
                range = parameter->getAllValueStrings().joinIntoString (", ");
            }
            else
            {
                const auto a = numberAndUnit (low), b = numberAndUnit (high), d = numberAndUnit (byDefault);
                if (unit.isEmpty() && a.second == b.second && b.second == d.second)
                {
                    unit = a.second;
                    range = a.first + " to " + b.first;
                    defaultText = d.first;
                }
                else
                {
                    range = low + " to " + high;
                }
            }
            lines << withId->getParameterID() << "\t" << groupOf (processor, parameter) << "\t"
                  << parameter->getName (1024) << "\t" << range << "\t" << unit << "\t" << defaultText << "\n";
        }
        return lines;
    }

    // Where the marks of a control go, in the editor's pixels.
    std::vector<juce::Point<float>> marks (juce::AudioProcessorEditor& editor, const NamedControl& control)
    {
        const auto mark = [&control] (juce::Rectangle<float> r)
        {
            return r.getRelativePoint (control.anchor.x, control.anchor.y) + control.offset;
        };
        std::vector<juce::Point<float>> points;
        juce::Rectangle<float> area;
        for (auto* c : control.components)
        {
            const auto r = editor.getLocalArea (c, c->getLocalBounds().toFloat());
            if (control.eachPart)
                points.push_back (mark (r));
            area = area.isEmpty() ? r : area.getUnion (r);
        }
        if (! control.eachPart)
            points.push_back (mark (area));
        return points;
    }

    bool writeText (const juce::File& file, const juce::String& text)
    {
        return file.replaceWithText (text, false, false, "\n");
    }

    // The scratch XDG folders as the variables the reader knows them by.
    juce::String asUserPath (juce::String path, const juce::File& data, const juce::File& config)
    {
        return path.replace (data.getFullPathName(), "$XDG_DATA_HOME").replace (config.getFullPathName(), "$XDG_CONFIG_HOME");
    }

    int run (const juce::String& productKey, const juce::File& folder)
    {
        const auto facts = productKey == "fennrow" ? fennrowFacts()
                         : productKey == "halcyra" ? halcyraFacts()
                         : productKey == "revalo"  ? revaloFacts()
                                                   : ProductFacts {};
        if (facts.create == nullptr)
        {
            std::cerr << "brivane_manual_facts: unknown product " << productKey << "\n";
            return 2;
        }

        const auto scratch = folder.getChildFile ("scratch");
        scratch.deleteRecursively();
        const auto data = scratch.getChildFile ("data"), config = scratch.getChildFile ("config");
        for (const auto& [name, dir] : { std::pair ("XDG_DATA_HOME", data), std::pair ("XDG_CONFIG_HOME", config),
                                         std::pair ("XDG_CONFIG_DIRS", scratch.getChildFile ("etc-xdg")) })
        {
            dir.createDirectory();
            ::setenv (name, dir.getFullPathName().toRawUTF8(), 1);
        }

        juce::String factLines, controlLines, parameters;
        juce::Image picture;
        {
            juce::ScopedJuceInitialiser_GUI gui;
            platform::pinDefaultSansSerif();

            auto processor = facts.create();
            // Before any editor stores a size preference, which would become the default of
            // the size parameter.
            parameters = parameterLines (*processor);

            for (int s = 0; s < facts.sizeNames.size(); ++s)
            {
                facts.chooseSize (*processor, s);
                std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
                if (editor == nullptr)
                {
                    std::cerr << "brivane_manual_facts: " << processor->getName() << " opens no editor\n";
                    return 1;
                }
                runPendingMessages();
                factLines << "size." << facts.sizeNames[s] << "\t" << editor->getWidth() << " × " << editor->getHeight() << "\n";

                if (s + 1 < facts.sizeNames.size())
                {
                    editor.reset();
                    runPendingMessages();
                    continue;
                }

                // The largest size: the picture, its controls, and the rest.
                if (facts.settle)
                {
                    facts.settle (*editor);
                    runPendingMessages();
                }
                const auto name = processor->getName();
                picture = editor->createComponentSnapshot (editor->getLocalBounds(), true, 2.0f);
                factLines << "picture.width\t" << editor->getWidth() << "\npicture.height\t" << editor->getHeight() << "\n";
                for (const auto& control : facts.controls (*editor))
                    for (const auto p : marks (*editor, control))
                        controlLines << control.key << "\t" << p.x << "\t" << p.y << "\n";
                auto values = facts.values (*processor, *editor);
                values.set ("folder.manual", juce::File (values["file.manual"]).getParentDirectory().getFullPathName());
                for (const auto& key : values.getAllKeys())
                    factLines << key << "\t" << asUserPath (values[key], data, config) << "\n";
                factLines << "product\t" << name << "\n";

                editor.reset();
                runPendingMessages();
            }
        }
        scratch.deleteRecursively();

        juce::FileOutputStream png (folder.getChildFile ("editor.png"));
        if (! png.openedOk() || ! png.setPosition (0) || ! png.truncate().wasOk() || ! juce::PNGImageFormat().writeImageToStream (picture, png))
        {
            std::cerr << "brivane_manual_facts: cannot write " << folder.getFullPathName() << "/editor.png\n";
            return 1;
        }
        png.flush();
        if (! writeText (folder.getChildFile ("facts.tsv"), factLines) || ! writeText (folder.getChildFile ("controls.tsv"), controlLines)
            || ! writeText (folder.getChildFile ("parameters.tsv"), parameters))
        {
            std::cerr << "brivane_manual_facts: cannot write into " << folder.getFullPathName() << "\n";
            return 1;
        }
        return 0;
    }
}
}

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: brivane_manual_facts <fennrow|halcyra|revalo> <folder>\n";
        return 2;
    }
    // Drawn the same with or without a display.
    ::unsetenv ("DISPLAY");
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);
    if (! folder.createDirectory())
    {
        std::cerr << "brivane_manual_facts: cannot make " << folder.getFullPathName() << "\n";
        return 1;
    }
    return brivane::manual::run (argv[1], folder);
}
