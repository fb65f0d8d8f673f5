/*
 * Checks what the plugin factory hands out, which is product information read from a version
 * string and an ordered chain of modules, and then what writeFactoryPresets leaves on disk. The
 * preset tests write real files into a temporary folder tree and compare both of them with one
 * expected text. A changed parameter id, default, order or line ending therefore shows up as a
 * difference.
 */
#include <products/fennrow/FactoryPresets.h>
#include <products/fennrow/FennrowPluginFactory.h>
#include <products/fennrow/modules/fennrow_NoiseModule.h>
#include <support/TestFolders.h>

#include <core/PluginCore.h>
#include <core/PreferenceManager.h>

#include <gtest/gtest.h>

using fennrow::FennrowPluginFactory;

TEST (FennrowFactory, ProductInformation)
{
    const auto info = FennrowPluginFactory ("1.0.0").createProductInfo();
    EXPECT_EQ (info.company, "Brivane");
    EXPECT_EQ (info.product, "Brivane Fennrow");
    EXPECT_EQ (info.version, "1.0.0");
    EXPECT_EQ (info.shortCode, "brv");
    EXPECT_EQ (info.defaultPresetName, "Fennrow");
    EXPECT_EQ (info.revision, brivane::CoreRevision::vintage);
    EXPECT_EQ (std::tie (info.versionMajor, info.versionMinor, info.versionPatch), std::make_tuple (1, 0, 0));

    // This version has no third part: the missing patch number reads as 0. The minor part is the
    // whole number 10, not a decimal fraction, so the result is 2, 10, 0.
    const auto other = FennrowPluginFactory ("2.10").createProductInfo();
    EXPECT_EQ (std::tie (other.versionMajor, other.versionMinor, other.versionPatch), std::make_tuple (2, 10, 0));
}

TEST (FennrowFactory, ChainOfSixModulesInOrder)
{
    const auto chain = FennrowPluginFactory ("1.0.0").createSignalChain();
    const char* const ids[] { "Saturation", "Movement", "Chorus", "Noise", "Resampler", "SideChain" };
    // This has to stop the test on failure, because the loop below indexes entries 0 to 5 and
    // would read past the end of a shorter chain.
    ASSERT_EQ (chain.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ (chain[i]->getModuleInfo().id, ids[i]);
        EXPECT_EQ (chain[i]->getModuleInfo().name, ids[i]);
    }
    // A noise module built on its own starts with no sources, so a count of 13 shows that the
    // factory has filled it.
    auto* noise = dynamic_cast<fennrow::fennrow_NoiseModule*> (chain[3].get());
    ASSERT_NE (noise, nullptr);
    EXPECT_EQ (noise->getNumSources(), 13);
}

namespace
{
    // Both factory presets hold the parameter defaults in the core's preset format.
    const char* const defaultPreset =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "\r\n"
        "<Brivane product=\"Brivane Fennrow\" version=\"1.0.0\">\r\n"
        "  <Parameters>\r\n"
        "    <PARAM id=\"ChorusDepth\" value=\"0.0\"/>\r\n"
        "    <PARAM id=\"ChorusMode\" value=\"0.0\"/>\r\n"
        "    <PARAM id=\"GlobalBypass\" value=\"0.0\"/>\r\n"
        "    <PARAM id=\"GlobalUISize\" value=\"0.0\"/>\r\n"
        "    <PARAM id=\"MovementDepth\" value=\"0.0\"/>\r\n"
        "    <PARAM id=\"MovementMode\" value=\"0.0\"/>\r\n"
        "    <PARAM id=\"NoiseNoiseLevel\" value=\"0.0\"/>\r\n"
        "    <PARAM id=\"NoiseNoisePost\" value=\"0.0\"/>\r\n"
        "    <PARAM id=\"NoiseNoiseSource\" value=\"0.0\"/>\r\n"
        "    <PARAM id=\"ResamplerHighPassFilter\" value=\"0.0\"/>\r\n"
        "    <PARAM id=\"ResamplerPostFilter\" value=\"1.0\"/>\r\n"
        "    <PARAM id=\"ResamplerPreFilter\" value=\"1.0\"/>\r\n"
        "    <PARAM id=\"ResamplerSampleRate\" value=\"44100.0\"/>\r\n"
        "    <PARAM id=\"SaturationDepth\" value=\"0.0\"/>\r\n"
        "    <PARAM id=\"SaturationMode\" value=\"0.0\"/>\r\n"
        "  </Parameters>\r\n"
        "</Brivane>\r\n";
}

TEST (FennrowFactoryPresets, WritesBothFromTheDefaultsEvenOverAChangedInstall)
{
    brivane::test::ScopedXdgFolders folders;
    const auto factory = folders.data().getChildFile ("Audio/Presets/Brivane/Brivane Fennrow/Factory");
    // An ASSERT inside the lambda leaves only the lambda, not the test around it. The text is
    // compared as loaded, so the CR LF line ends count too.
    const auto check = [&]
    {
        for (const auto* name : { "Fennrow.brv", "Factory Reset.brv" })
        {
            juce::MemoryBlock bytes;
            ASSERT_TRUE (factory.getChildFile (name).loadFileAsData (bytes)) << name;
            EXPECT_EQ (bytes.toString(), juce::String (defaultPreset)) << name;
        }
    };

    juce::String error;
    ASSERT_TRUE (fennrow::writeFactoryPresets (error)) << error;
    check();

    // An installed default preset with other values is applied when the writer builds
    // its processor, and a stored interface size becomes that parameter's default; the
    // files still come out the same.
    brivane::PreferenceManager (fennrow::FennrowPluginFactory ("1.0.0").createProductInfo())
        .setPreference (brivane::kParameter_GlobalUISize, "Large");
    // Each search text must match defaultPreset exactly. A replace without a match changes
    // nothing, and the second write would then start from an unchanged file and prove little.
    const auto changed = juce::String (defaultPreset).replace ("\"ChorusDepth\" value=\"0.0\"", "\"ChorusDepth\" value=\"0.7\"")
                                                       .replace ("\"GlobalUISize\" value=\"0.0\"", "\"GlobalUISize\" value=\"2.0\"");
    // Only one of the two files is altered, so the second write has to overwrite a changed file
    // and an unchanged one with the same result.
    ASSERT_TRUE (factory.getChildFile ("Fennrow.brv").replaceWithText (changed));
    ASSERT_TRUE (fennrow::writeFactoryPresets (error)) << error;
    check();
}

TEST (FennrowFactoryPresets, UnwritableFolderIsAFailure)
{
    brivane::test::ScopedXdgFolders folders;
    // A file where the preset folders would go.
    ASSERT_TRUE (folders.data().getChildFile ("Audio/Presets/Brivane").create().wasOk());
    // No directory can be created beneath a plain file, whatever rights the test runs with. The
    // writer has to report this in both ways, with a false result and with a message in error.
    juce::String error;
    EXPECT_FALSE (fennrow::writeFactoryPresets (error));
    EXPECT_TRUE (error.isNotEmpty());
}
