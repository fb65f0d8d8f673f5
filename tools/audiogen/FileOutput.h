#pragma once

#include "AudioFileWriter.h"

#include <string>

namespace brivane::audiogen
{
    // Writes `bytes` to `folder`/`fileName` unless the file already holds exactly them, so an
    // unchanged file keeps its date and nothing downstream rebuilds. False (with a message on
    // stderr) on failure.
    bool writeFileIfDifferent (const std::string& folder, const std::string& fileName, const Bytes& bytes);
}
