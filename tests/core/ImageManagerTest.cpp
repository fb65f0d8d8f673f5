/*
 * Checks that ImageManager writes its resolution flag into the properties of an image it stores,
 * and that an invalid image is kept without properties.
 */
#include <core/ImageManager.h>

#include <gtest/gtest.h>

namespace brivane
{
namespace
{
    TEST (ImageManager, TagsEachStoredImageWithTheHighResolutionFlag)
    {
        for (const bool highResolution : { false, true })
        {
            ImageManager images (highResolution);
            juce::Image image (juce::Image::ARGB, 4, 4, true);
            images.setImage (2, image);

            const auto* properties = images.getImage (2).getProperties();
            ASSERT_NE (properties, nullptr);
            // A missing property would convert to false, so its presence is checked before its
            // value.
            ASSERT_TRUE (properties->contains ("2xResolution"));
            EXPECT_EQ ((bool) (*properties)["2xResolution"], highResolution);
        }
    }

    TEST (ImageManager, StoresAnInvalidImageUntagged)
    {
        ImageManager images (true);
        images.setImage (5, juce::Image());
        EXPECT_FALSE (images.getImage (5).isValid());
        EXPECT_EQ (images.getImage (5).getProperties(), nullptr);
    }
}
}
