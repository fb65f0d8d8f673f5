#include "QVTLookAndFeel.h"
#include "QVTImageLoader.h"
#include "QVTSlider.h"

namespace juce
{
QVTLookAndFeel::QVTLookAndFeel (const String& imageName, int frames)
{
    // Both look-ups hit the same cached image; the second is the strip shown on hover
    // until the owner gives another.
    if (auto* loader = QVTImageLoader::getInstance())
    {
        const auto strip = loader->getImage (imageName, {});
        if (strip.isValid() && frames >= 1)
        {
            const auto over = loader->getImage (imageName, {});
            filmStripOver = over.isValid() ? over : strip;
            filmStrip = strip;
            numFrames = frames;
            frameWidth = strip.getWidth();
            frameHeight = strip.getHeight() / frames;
        }
    }

    setColour (TooltipWindow::textColourId, Colour (0xFFFFFFFF));
}

int QVTLookAndFeel::frameIndex (float proportion) const
{
    const auto p = invertedStrip ? 1.0f - proportion : proportion;
    auto index = (int) ((float) (numFrames - 1) * p);
    if (frameOffset != 0)
        index = jlimit (0, numFrames - 1, index + frameOffset);
    return index;
}

void QVTLookAndFeel::drawRotarySlider (Graphics& g, int x, int y, int width, int height, float proportion,
                                       float startAngle, float endAngle, Slider& slider)
{
    if (numFrames < 1)
    {
        LookAndFeel_V2::drawRotarySlider (g, x, y, width, height, proportion, startAngle, endAngle, slider);
        return;
    }

    const auto index = frameIndex (proportion);
    const auto source = horizontalStrip ? Rectangle<int> (index * frameWidth, 0, frameWidth, frameHeight)
                                        : Rectangle<int> (0, index * frameHeight, frameWidth, frameHeight);
    const auto& strip = slider.isMouseOverOrDragging() ? filmStripOver : filmStrip;
    auto frame = strip.getClippedImage (source); // shares the strip's pixels

    if (auto* qvtSlider = dynamic_cast<QVTSlider*> (&slider); qvtSlider != nullptr && qvtSlider->greyedOut)
    {
        frame = frame.createCopy();
        frame.desaturate();
    }

    g.drawImage (frame, Rectangle<int> (x, y, width, height).toFloat(), RectanglePlacement (stripPlacement), false);
}

void QVTLookAndFeel::drawBubble (Graphics& g, BubbleComponent&, const Point<float>&, const Rectangle<float>& body)
{
    drawBubbleBody (g, body, true);
}

void QVTLookAndFeel::drawLinearSliderBackground (Graphics& g, int x, int, int width, int height, float sliderPos,
                                                 float, float, Slider::SliderStyle, Slider& slider)
{
    if (trackImage.isNull() || width <= x)
        return;

    auto thumb = thumbImage.isValid() ? thumbImage.getWidth() : 0;
    if (auto* qvtSlider = dynamic_cast<QVTSlider*> (&slider); qvtSlider != nullptr && qvtSlider->thumbWidth != -1)
        thumb = qvtSlider->thumbWidth;
    const auto half = thumb / 2;

    const auto start = (float) (x + half + trackMargin);
    const auto end = (float) (width - half - trackMargin);
    const auto position = (sliderPos - (float) x) * (end - start) / (float) (width - x) + start;

    // Filled from the left edge up to the thumb.
    const auto track = trackImage.rescaled (width, height, Graphics::mediumResamplingQuality);
    const auto shown = (int) position;
    g.drawImage (track, 0, 0, shown, slider.getHeight(), 0, 0, shown, track.getHeight());
}

void QVTLookAndFeel::drawLinearSliderThumb (Graphics& g, int x, int y, int width, int height, float sliderPos,
                                            float, float, Slider::SliderStyle style, Slider& slider)
{
    if (thumbImage.isNull())
        return;

    const auto horizontal = style == Slider::LinearHorizontal || style == Slider::LinearBar
                            || style == Slider::TwoValueHorizontal || style == Slider::ThreeValueHorizontal;
    const auto vertical = style == Slider::LinearVertical || style == Slider::LinearBarVertical
                          || style == Slider::TwoValueVertical || style == Slider::ThreeValueVertical;

    if (! horizontal && ! vertical)
    {
        if (height <= y)
            return;
        const auto half = thumbImage.getHeight() / 2;
        const auto position = (sliderPos - (float) y) * (float) ((height - half) - (y + half)) / (float) (height - y)
                              + (float) (y + half);
        g.drawImageAt (thumbImage, x, (int) (position - (float) half));
        return;
    }

    auto thumbW = thumbImage.getWidth(), thumbH = thumbImage.getHeight();
    if (auto* qvtSlider = dynamic_cast<QVTSlider*> (&slider))
    {
        if (qvtSlider->thumbWidth != -1)
            thumbW = qvtSlider->thumbWidth;
        if (qvtSlider->thumbHeight != -1)
            thumbH = qvtSlider->thumbHeight;
    }

    const auto origin = horizontal ? x : y;
    const auto length = horizontal ? width : height;
    if (length <= origin)
        return;
    const auto half = (horizontal ? thumbW : thumbH) / 2;
    const auto start = (float) (origin + half + trackMargin);
    const auto end = (float) (length - half - trackMargin);
    const auto position = (sliderPos - (float) origin) * (end - start) / (float) (length - origin) + start;
    const auto along = (int) (position - (float) half);

    if (horizontal)
        g.drawImage (thumbImage, along, y + thumbOffset, thumbW, thumbH, 0, 0, thumbImage.getWidth(), thumbImage.getHeight());
    else
        g.drawImage (thumbImage, x + thumbOffset, along, thumbW, thumbH, 0, 0, thumbImage.getWidth(), thumbImage.getHeight());
}

Font QVTLookAndFeel::getSliderPopupFont (Slider&)
{
    return Font (popupFontHeight);
}

int QVTLookAndFeel::getSliderPopupPlacement (Slider& slider)
{
    if (auto* qvtSlider = dynamic_cast<QVTSlider*> (&slider))
        return qvtSlider->popupPlacement;
    return BubbleComponent::above;
}
}
