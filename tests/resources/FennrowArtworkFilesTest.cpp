// What the build does with the Fennrow artwork and fonts: the generator's output is the same
// on every run, and the font licence travels with the plug-in bundles.
#include <products/fennrow/editor/FennrowArtwork.h>
#include <tools/artwork/fennrow/FennrowArtworkGeometry.h>

#include "ResourceArtwork.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    namespace art = fennrow::artwork;

    using brivane::test::fileHolds;

    TEST (FennrowArtworkGenerator, RunningItAgainGivesTheSameBytes)
    {
        const auto folder = brivane::test::scratchFolder ("fennrow-artwork");
        ASSERT_TRUE (brivane::test::runGenerator (BRIVANE_FENNROW_ARTWORK_GENERATOR, folder));

        // The embedded files come from the build's own run of the generator.
        for (int id = 0; id < art::numImages; ++id)
        {
            const auto embedded = fennrow::getArtworkImage (id);
            EXPECT_TRUE (fileHolds (folder.getChildFile (art::imageFileNames[id]), embedded.data, (size_t) embedded.size))
                << art::imageFileNames[id];
        }
        for (const auto* name : art::drawingNames)
        {
            const char* embedded = fennrow::getArtworkDrawing (name);
            ASSERT_NE (embedded, nullptr);
            EXPECT_TRUE (fileHolds (folder.getChildFile (juce::String (name) + ".svg"), embedded, std::strlen (embedded)))
                << name;
        }
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), art::numImages + art::numDrawings);
        folder.deleteRecursively();
    }

    TEST (FennrowFontLicence, TravelsWithTheBundlesAndTheInstalledDocuments)
    {
        juce::MemoryBlock licence;
        ASSERT_TRUE (juce::File (BRIVANE_FONTS_INTER_LICENCE).loadFileAsData (licence));
        ASSERT_TRUE (licence.toString().contains ("OFL-1.1"));
        for (const auto* place : { BRIVANE_FENNROW_VST3_BUNDLE "/Contents/Resources", BRIVANE_FENNROW_LV2_BUNDLE,
                                   BRIVANE_FENNROW_INSTALL_DOCS })
        {
            const auto file = juce::File (place).getChildFile ("fonts-inter-copyright.txt");
            EXPECT_TRUE (fileHolds (file, licence.getData(), licence.getSize())) << file.getFullPathName();
        }
    }
}
