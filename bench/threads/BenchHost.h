#pragma once

#include <host/StateEnvelope.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>

// What the benchmarks that host the built binaries share.
namespace juce
{
    // JUCE's own step of its Linux message loop.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// The test kit's: Xlib would end the process on the first failed request (Xvfb runs no
// window manager, whose atoms JUCE asks for); the pointer is parked away from the window.
namespace brivane::test::xpointer
{
    void ignoreErrors();
    void* open();
    void close (void* connection);
    void moveToFarCorner (void* connection);
}

namespace brivane::bench
{
    // Another build's binaries in place of this one's: BRIVANE_BENCH_PLUGIN_BUILD names its
    // build folder (for before-and-after figures).
    inline juce::String rebased (const char* path)
    {
        const char* otherBuild = std::getenv ("BRIVANE_BENCH_PLUGIN_BUILD");
        const juce::String p (path);
        if (otherBuild == nullptr || ! p.startsWith (BRIVANE_BENCH_BUILD_DIR))
            return p;
        return juce::String (otherBuild) + p.substring (juce::String (BRIVANE_BENCH_BUILD_DIR).length());
    }

    // One binary the build made, as brivane_write_built_plugins lists them.
    struct Binary
    {
        const char* target;
        test::Format format;
        const char* fileOrIdentifier; // VST3: the binary's folder inside the bundle; VST2: the library; LV2: the URI
        const char* lv2Bundle;
    };

    inline juce::AudioPluginFormatManager& formats()
    {
        static juce::AudioPluginFormatManager manager;
        if (manager.getNumFormats() == 0)
        {
            manager.addFormat (new juce::VST3PluginFormat());
            manager.addFormat (new juce::VSTPluginFormat());
            manager.addFormat (new juce::LV2PluginFormat());
        }
        return manager;
    }

    // An instance of the binary through JUCE's hosting of its format; nullptr with the reason.
    inline std::unique_ptr<juce::AudioPluginInstance> load (const Binary& binary, double rate, int blockSize, juce::String& error)
    {
        using test::Format;
        const juce::String hostingName = binary.format == Format::vst2 ? "VST" : test::formatName (binary.format);
        juce::AudioPluginFormat* format = nullptr;
        for (int i = 0; i < formats().getNumFormats(); ++i)
            if (formats().getFormat (i)->getName() == hostingName)
                format = formats().getFormat (i);
        if (format == nullptr)
            return nullptr;

        auto fileOrIdentifier = binary.format == Format::lv2 ? juce::String (binary.fileOrIdentifier)
                                                             : rebased (binary.fileOrIdentifier);
        if (binary.format == Format::vst3)
            fileOrIdentifier = juce::File (fileOrIdentifier).getParentDirectory().getParentDirectory().getFullPathName();
        if (binary.format == Format::lv2)
            format->searchPathsForPlugins (juce::FileSearchPath (juce::File (rebased (binary.lv2Bundle)).getParentDirectory().getFullPathName()),
                                           false, false);

        juce::OwnedArray<juce::PluginDescription> descriptions;
        format->findAllTypesForFile (descriptions, fileOrIdentifier);
        if (descriptions.isEmpty())
        {
            error = "no plug-in in " + fileOrIdentifier;
            return nullptr;
        }
        return formats().createPluginInstance (*descriptions[0], rate, blockSize, error);
    }

    // The plug-ins make their preset folders and settings where XDG points: a temporary tree,
    // never the user's own, set up here for the process. LV2 hosting reads only the folders of
    // the built bundles. The caller removes the tree when done.
    template <size_t numBinaries>
    juce::File privateFolders (const char* name, const Binary (&binaries)[numBinaries])
    {
        const auto folder = juce::File::createTempFile (name);
        folder.createDirectory();
        setenv ("XDG_DATA_HOME", folder.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", folder.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);

        juce::StringArray bundleFolders;
        for (const auto& binary : binaries)
            if (binary.format == test::Format::lv2)
                bundleFolders.addIfNotAlreadyThere (juce::File (rebased (binary.lv2Bundle)).getParentDirectory().getFullPathName());
        setenv ("LV2_PATH", bundleFolders.joinIntoString (":").toRawUTF8(), 1);
        return folder;
    }
}
