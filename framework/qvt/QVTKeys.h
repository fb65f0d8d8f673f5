#pragma once

#include <juce_core/juce_core.h>

// Keys shared by the processor side and the editor side: the extra element of the
// plug-in state, its properties, the targets of MIDI live actions and the pattern of
// numbered preset folders. Each including file gets its own copy of the same texts.

static const juce::String kAdditionalData       { "additional_data" };

static const juce::String kPresetPath           { "preset_path" };
static const juce::String kPresetChanged        { "preset_changed" };
static const juce::String kPresetVersion        { "preset_version" };
static const juce::String kParamScene           { "paramScene" };
static const juce::String kParamSceneGroup      { "paramSceneGroup" };
static const juce::String kGuiLastView          { "gui_last_view" };
static const juce::String kInputMode            { "input_mode" };
static const juce::String kLastLiveSetFile      { "last_live_set_file" };
static const juce::String kLastMidiMappingsFile { "last_midi_mappings_file" };

static const juce::String kLiveScene            { "liveScene" };
static const juce::String kLivePrevGroup        { "livePrevGroup" };
static const juce::String kLiveNextGroup        { "liveNextGroup" };

static const juce::String kPresetFolderPattern  { "_(\\d\\d) (.*)" };
