#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writers of the stereo audio files built into the plug-ins, byte by byte, so a layout
// never depends on a library's choice of chunks. Samples are in [-1, 1]; the two
// channels have the same length.
namespace brivane::audiogen
{
    using Bytes = std::vector<std::uint8_t>;

    // RIFF/WAVE, 8-bit unsigned PCM, with a "LIST"/"INFO" chunk holding one "ISFT" text
    // of exactly 13 characters (14 bytes with its terminator): the data starts at byte 78.
    Bytes writeWav8 (const std::vector<double>& left, const std::vector<double>& right,
                     int sampleRate, const std::string& software);

    // RIFF/WAVE, 24-bit little-endian PCM, chunks "fmt " and "data" only (44-byte header).
    Bytes writeWav24 (const std::vector<double>& left, const std::vector<double>& right, int sampleRate);

    // FORM/AIFC, 24-bit big-endian PCM, chunks "FVER", "COMM" (38 bytes, compression
    // "NONE") and "SSND" with offset 0 and block size 0 (86-byte header).
    Bytes writeAifc24 (const std::vector<double>& left, const std::vector<double>& right, int sampleRate);
}
