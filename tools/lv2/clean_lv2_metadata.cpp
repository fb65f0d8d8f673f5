// Run by the build on each LV2 bundle right after JUCE's helper has written its metadata:
//     brivane_clean_lv2_metadata <bundle folder>
// Rewrites manifest.ttl, dsp.ttl and (when the plug-in has an editor) ui.ttl in place.
#include "Lv2Metadata.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace
{
    std::string readFile (const std::filesystem::path& path)
    {
        std::ifstream in (path, std::ios::binary);
        if (! in)
            throw brivane::lv2::MetadataError ("cannot read " + path.string());
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Rewrites the file only if the text changed, so a clean file keeps its modification time. The
    // cleaner runs before the file is opened for writing; if it throws, the old content is still
    // there.
    void clean (const std::filesystem::path& path, std::string (*cleaner) (const std::string&))
    {
        const auto text = readFile (path);
        const auto cleaned = cleaner (text);
        if (cleaned == text)
            return;
        std::ofstream out (path, std::ios::binary | std::ios::trunc);
        out << cleaned;
        // A failed open or write leaves the stream in a failed state, so this one check covers
        // both.
        if (! out.flush())
            throw brivane::lv2::MetadataError ("cannot write " + path.string());
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: brivane_clean_lv2_metadata <bundle folder>\n";
        return 2;
    }

    const std::filesystem::path bundle (argv[1]);
    // The first failure skips the remaining files, but files already rewritten stay so; running
    // again is fine because cleaning them twice changes nothing.
    try
    {
        clean (bundle / "manifest.ttl", brivane::lv2::cleanManifest);
        clean (bundle / "dsp.ttl", brivane::lv2::cleanDsp);
        // A plug-in without an editor has no ui.ttl, which is not an error.
        if (std::filesystem::exists (bundle / "ui.ttl"))
            clean (bundle / "ui.ttl", brivane::lv2::cleanUi);
    }
    catch (const std::exception& e)
    {
        std::cerr << "brivane_clean_lv2_metadata: " << bundle.string() << ": " << e.what()
                  << " (has JUCE's LV2 metadata changed? review tools/lv2/Lv2Metadata.cpp)\n";
        return 1;
    }
    return 0;
}
