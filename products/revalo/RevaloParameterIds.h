#pragma once

#include <juce_core/juce_core.h>

// The product identifier (state type and preset root tag) and the ten parameter ids,
// shared by the processor and the editor. Each including file gets its own copy.

static const juce::String kProductIdentifier { "brivane_revalo" };

static const juce::String kParamSmooth    { "paramSmooth" };
static const juce::String kParamMix       { "paramMix" };
static const juce::String kParamLoop      { "paramLoop" };
static const juce::String kParamMode      { "paramMode" };
static const juce::String kParamFadeIn    { "paramFadeIn" };
static const juce::String kParamFadeOut   { "paramFadeOut" };
static const juce::String kParamSplitLow  { "paramSplitLow" };
static const juce::String kParamSplitHigh { "paramSplitHigh" };
static const juce::String kParamBandSolo  { "paramBandSolo" };
static const juce::String kParamPower     { "paramPower" };

static constexpr int kParameterVersionHint = 1;
