#include <core/PreferenceManager.h>
#include <framework/qvt/editor/QVTPluginSettings.h>
#include <platform/SafeXml.h>

#include <benchmark/benchmark.h>

#include <cstdlib>

// The settings readers on the largest files they read, against a plain file of the same
// size, from the page cache:
//   preferences/<contender>     - a PreferenceManager made and asked for one key, as a plug-in
//                                 instance does first: "plain" (one value of plain characters)
//                                 against "entries" (20,000 keys, 589 KB) and "entities" (one
//                                 value of "&#x41;&amp;" over and over, the same size);
//   parse/<contender>           - the platform's XML reader alone on those two files;
//   plugin_settings/<contender> - QVTPluginSettings read, as Revalo's editor opens: "plain"
//                                 (a GUI size and 116,000 empty elements, each after a run of
//                                 blanks, which the parser drops) against "text" (the same
//                                 with "&amp;" in place of the blanks: a text piece before
//                                 each element), 1 MiB each.
// The counter load_avg is the machine's one-minute load average as each case ended.
namespace
{
    constexpr int settingsEntries = 20000;
    constexpr int textPieces = 116000;

    // A folder of its own for the files, gone when the program ends.
    struct Scratch
    {
        Scratch()
        {
            folder.createDirectory();
            // QVTPluginSettings reads plugin.settings in the per-user configuration folder.
            setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
        }
        ~Scratch() { folder.deleteRecursively(); }

        const juce::File folder = juce::File::createTempFile ("settings-bench");
    };

    const juce::File& scratchFolder()
    {
        static const Scratch scratch;
        return scratch.folder;
    }

    enum class Shape { plain, entries, entities };

    juce::String preferencesText (Shape shape)
    {
        juce::MemoryOutputStream many;
        many << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n";
        for (int i = 0; i < settingsEntries; ++i)
            many << "  <VALUE name=\"k" << i << "\" val=\"v" << i << "\"/>\n";
        many << "</PROPERTIES>\n";
        if (shape == Shape::entries)
            return many.toString();

        const juce::String head ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"k0\" val=\""),
                           tail ("\"/>\n</PROPERTIES>\n");
        const auto size = (int) many.getDataSize() - head.length() - tail.length();
        if (shape == Shape::plain)
            return head + juce::String::repeatedString ("a", size) + tail;
        const juce::String piece ("&#x41;&amp;");
        return head + juce::String::repeatedString (piece, size / piece.length()) + tail;
    }

    void setLoadCounter (benchmark::State& state)
    {
        double load = 0.0;
        state.counters["load_avg"] = getloadavg (&load, 1) == 1 ? load : -1.0;
    }

    void preferences (benchmark::State& state, Shape shape)
    {
        const auto file = scratchFolder().getChildFile ("Brivane Bench.settings");
        const auto text = preferencesText (shape);
        file.replaceWithText (text);

        for (auto _ : state)
        {
            brivane::PreferenceManager manager (file, juce::File());
            if (manager.getPreference ("k0", {}).isEmpty())
                state.SkipWithError ("the file was not read");
        }

        file.deleteFile();
        state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) text.getNumBytesAsUTF8());
        setLoadCounter (state);
    }

    // The platform reader alone on the same files: its share of the first.
    void parse (benchmark::State& state, Shape shape)
    {
        const auto file = scratchFolder().getChildFile ("Brivane Bench.settings");
        const auto text = preferencesText (shape);
        file.replaceWithText (text);

        for (auto _ : state)
        {
            auto xml = brivane::xml::parse (file, brivane::platform::OutsideFile::settings);
            if (xml == nullptr)
                state.SkipWithError ("the file was not read");
        }

        file.deleteFile();
        state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) text.getNumBytesAsUTF8());
        setLoadCounter (state);
    }

    void pluginSettings (benchmark::State& state, bool text)
    {
        scratchFolder();
        const auto file = QVTPluginSettings::defaultFile();
        file.getParentDirectory().createDirectory();
        const auto content = "<settings><gui size=\"1\"/>" + juce::String::repeatedString (text ? "&amp;<x/>" : "     <x/>", textPieces)
                             + "</settings>";
        file.replaceWithText (content);

        for (auto _ : state)
        {
            QVTPluginSettings settings;
            if (settings.settings.getNumChildren() != textPieces + 1)
                state.SkipWithError ("the file was not read");
        }

        file.deleteFile();
        state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) content.getNumBytesAsUTF8());
        setLoadCounter (state);
    }
}

// Named "<contender>/<case>" for bench/ratios.py.
BENCHMARK_CAPTURE (preferences, plain, Shape::plain)->Name ("plain/preferences")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (preferences, entries, Shape::entries)->Name ("entries/preferences")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (preferences, entities, Shape::entities)->Name ("entities/preferences")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (parse, plain, Shape::plain)->Name ("plain/parse")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (parse, entries, Shape::entries)->Name ("entries/parse")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (pluginSettings, plain, false)->Name ("plain/plugin_settings")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (pluginSettings, text, true)->Name ("text/plugin_settings")->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
