// VST2 headers: Debian's free fst header behind the names JUCE includes (aeffect.h and
// aeffectx.h include this). fst declares two structs shorter than the format has them, and
// this declares both in full: the speaker arrangement with an open array, which JUCE sizes for
// 8 entries (its hosting code would overrun the heap), and the pin properties without the 48
// reserved bytes after the short label, into which JUCE's wrapper writes its terminating zero
// (a host's struct has them; the test host's would overflow on the stack).
#pragma once
#ifndef FST2VST
 #define FST2VST 1
#endif
#define VstSpeakerArrangement brivane_fstOpenSpeakerArrangement
#define VstPinProperties brivane_fstShortPinProperties
#include <pluginterfaces/fst/fst.h>
#undef VstSpeakerArrangement
#undef VstPinProperties
typedef struct brivane_VstSpeakerArrangement_
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
} VstSpeakerArrangement;
typedef struct brivane_VstPinProperties_
{
    char label[64];
    int flags;
    int arrangementType;
    char shortLabel[8];
    char future[48];
} VstPinProperties;
#ifdef __cplusplus
static_assert (sizeof (VstPinProperties) == 128, "the format's pin properties are 128 bytes");
#endif
