// The manuals as the install command ships them: PDF files that a reader's tools open and
// that name every parameter of their product as the host shows it; set again, the same
// bytes; and a text that no longer matches its product stops the build.
#include <products/fennrow/BrivaneFennrowAudioProcessor.h>
#include <products/halcyra/plugin/BrivaneHalcyraVelkAudioProcessor.h>
#include <products/revalo/BrivaneRevaloAudioProcessor.h>
#include <support/BuiltManuals.h>

#include <gtest/gtest.h>

#include <functional>

namespace
{
    struct Product
    {
        // Names the product to the facts tool and in the names of its text, facts and PDF files,
        // whereas builtManual goes by the full name.
        const char* key;
        const char* name;
        std::function<std::unique_ptr<juce::AudioProcessor>()> make;
    };

    const Product products[] {
        { "fennrow", "Brivane Fennrow", [] { return std::make_unique<BrivaneFennrowAudioProcessor>(); } },
        { "halcyra", "Brivane Halcyra Velk", [] { return std::make_unique<BrivaneHalcyraVelkAudioProcessor>(); } },
        { "revalo", "Brivane Revalo", [] { return std::make_unique<BrivaneRevaloAudioProcessor>(); } },
    };

    struct Outcome
    {
        // Stays -1 for a command that could not be started or did not end in time, so a comparison
        // with 0 covers those cases too.
        int exitCode = -1;
        juce::String output; // standard output and error
    };

    Outcome run (const juce::StringArray& command)
    {
        juce::ChildProcess process;
        if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return { -1, "cannot start " + command[0] };
        Outcome outcome;
        // Reading comes before waiting, since a child that fills its pipe blocks until someone
        // reads it. The call returns when the output has ended, and the limit of 120000 ms, two
        // minutes, counts from there.
        outcome.output = process.readAllProcessOutput();
        if (! process.waitForProcessToFinish (120000))
            return { -1, command[0] + " did not finish" };
        outcome.exitCode = (int) process.getExitCode();
        return outcome;
    }

    // The typesetter's command for a text, facts and output.
    juce::StringArray setManual (const juce::File& text, const juce::File& facts, const juce::File& pdf)
    {
        juce::StringArray command { BRIVANE_MAKE_MANUAL_PDF, text.getFullPathName(), facts.getFullPathName(), pdf.getFullPathName() };
        // The fonts arrive as one string split at the bars. No quote characters are given and a
        // blank does not split, so "a b.ttf|c.ttf" adds two arguments.
        command.addTokens (BRIVANE_MANUAL_FONTS, "|", {});
        return command;
    }

    juce::File text (const char* key) { return juce::File (BRIVANE_MANUAL_TEXTS).getChildFile (juce::String (key) + ".txt"); }
    juce::File builtFacts (const char* key) { return juce::File (BRIVANE_MANUAL_BUILT_FACTS).getChildFile (key); }

    // Text with every run of white space (line ends included) as one blank.
    juce::String words (const juce::String& s)
    {
        return juce::StringArray::fromTokens (s, " \t\r\n", {}).joinIntoString (" ");
    }
}

TEST (ManualFiles, EachOpensAsAPdfAndNamesEveryParameterAsTheHostShowsIt)
{
    for (const auto& product : products)
    {
        SCOPED_TRACE (product.name);
        const auto pdf = brivane::test::builtManual (product.name);
        ASSERT_TRUE (pdf.existsAsFile());

        const auto info = run ({ "pdfinfo", pdf.getFullPathName() });
        ASSERT_EQ (info.exitCode, 0) << info.output;
        // What follows "Title:" runs on to the end of pdfinfo's output, hence startsWith; trim
        // removes the padding in front of the value.
        EXPECT_TRUE (info.output.contains ("Title:") && info.output.fromFirstOccurrenceOf ("Title:", false, false).trim().startsWith (juce::String (product.name) + " Manual"))
            << info.output;

        // The closing "-" sends the text to standard output, where run collects it.
        const auto extracted = run ({ "pdftotext", "-enc", "UTF-8", pdf.getFullPathName(), "-" });
        ASSERT_EQ (extracted.exitCode, 0) << extracted.output;
        const auto pages = words (extracted.output);
        auto processor = product.make();
        // With no parameters the loop below would check nothing and pass.
        ASSERT_FALSE (processor->getParameters().isEmpty());
        for (auto* parameter : processor->getParameters())
            EXPECT_TRUE (pages.contains (parameter->getName (1024))) << parameter->getName (1024);
    }
}

TEST (ManualFiles, SettingAManualAgainGivesTheSameBytes)
{
    const auto folder = juce::File::createTempFile ("manuals");
    for (const auto& product : products)
    {
        SCOPED_TRACE (product.name);
        const auto facts = folder.getChildFile (product.key);
        // The facts are measured anew instead of taken from the build, so the measuring has to be
        // repeatable as well as the typesetting that reads them.
        const auto measured = run ({ BRIVANE_MANUAL_FACTS, product.key, facts.getFullPathName() });
        ASSERT_EQ (measured.exitCode, 0) << measured.output;
        const auto pdf = folder.getChildFile (juce::String (product.key) + ".pdf");
        const auto set = run (setManual (text (product.key), facts, pdf));
        ASSERT_EQ (set.exitCode, 0) << set.output;
        // A creation time or a random identifier written into the PDF would make the two differ.
        EXPECT_TRUE (pdf.hasIdenticalContentTo (brivane::test::builtManual (product.name)));
    }
    folder.deleteRecursively();
}

TEST (ManualFiles, ATextThatNoLongerMatchesItsProductIsRefused)
{
    const auto folder = juce::File::createTempFile ("manual-texts");
    // createTempFile picks an unused name and makes nothing on disk, so the folder has to be
    // created before the changed text is written into it.
    folder.createDirectory();
    const auto original = text ("fennrow").loadFileAsString();

    const struct
    {
        const char* change;
        std::function<juce::String (const juce::String&)> apply;
        const char* named;
    } cases[] {
        { "a parameter left out", [] (const juce::String& t) {
              // Cuts the parameter's line together with its line end, so no empty line is left in
              // its place.
              const auto start = t.indexOf ("@parameter SaturationDepth:");
              return t.substring (0, start) + t.substring (t.indexOfChar (start, '\n') + 1);
          }, "SaturationDepth" },
        { "a parameter the product does not have", [] (const juce::String& t) { return t + "@parameter SaturationColour: warmth\n"; }, "SaturationColour" },
        { "a control the editor does not have", [] (const juce::String& t) { return t + "@control tapeSpeed: a switch\n"; }, "tapeSpeed" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.change);
        const auto changedText = c.apply (original);
        ASSERT_NE (changedText, original);
        const auto changed = folder.getChildFile ("fennrow.txt");
        ASSERT_TRUE (changed.replaceWithText (changedText, false, false, "\n"));
        const auto pdf = folder.getChildFile ("fennrow.pdf");

        // The facts are the build's own, so the changed text is what differs from a manual that
        // can be set.
        const auto set = run (setManual (changed, builtFacts ("fennrow"), pdf));
        EXPECT_NE (set.exitCode, 0);
        // A non-zero exit code alone would also come from a typesetter that did not start, which
        // run reports as -1. Finding the name in the output shows that the text was refused for
        // the change made here.
        EXPECT_TRUE (set.output.contains (c.named)) << set.output;
        EXPECT_FALSE (pdf.exists());
    }
    folder.deleteRecursively();
}
