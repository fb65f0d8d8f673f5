#pragma once

#include <juce_core/juce_core.h>

namespace revalo
{
    // The editor's build id from the compiler's date and time texts ("Oct  2 2023",
    // "17:17:23"): that moment read as local time of the machine running the plug-in, in
    // whole minutes since 1 January 1970, as lowercase hexadecimal without leading zeros.
    // It therefore differs between time zones. Texts that do not parse give an empty id.
    juce::String buildIdFrom (const char* date, const char* time);

    // The id of this build.
    juce::String buildId();
}
