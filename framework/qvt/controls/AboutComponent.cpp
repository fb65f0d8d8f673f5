/*
 * Draws a dark translucent panel with lines of text, places the manual button below them and opens
 * the manual. paint() pairs the texts of lines() with the boxes of lineBox(). resized() measures
 * the button with the same height times scale, so a changed scale or button size moves the button
 * only at the next layout.
 */
#include "AboutComponent.h"
#include "QVTOverlayLook.h"

#include <platform/Dialogs.h>
#include <platform/Launcher.h>

namespace juce
{
AboutComponent::AboutComponent (const String& maker, const String& product, const String& versionText,
                                const String& build)
    : makerName (maker), productName (product), version (versionText), buildId (build)
{
    qvt::overlay::styleButton (helpButton);
    helpButton.addListener (this);
    addChildComponent (helpButton);
}

AboutComponent::~AboutComponent()
{
    helpButton.removeListener (this);
}

StringArray AboutComponent::lines() const
{
    return { productName, "Orvellan Audio", version + " (" + buildId + ")", wrapperTypeName + " " + "64-bit" };
}

Rectangle<int> AboutComponent::lineBox (int k) const
{
    const auto h = (float) getHeight() * scale;
    return { 0, (int) ((float) k * h * 0.13f), getWidth(), (int) (h * 0.1f) };
}

void AboutComponent::paint (Graphics& g)
{
    g.setColour (Colour (0xFF000000).withAlpha (0.8f));
    g.fillRect (getLocalBounds());
    g.setColour (Colour (0xFFFFFFFF));
    g.setFont ((float) getHeight() * scale * 0.05f);

    const auto texts = lines();
    for (int k = 1; k <= texts.size(); ++k)
        qvt::overlay::drawLine (g, texts[k - 1], lineBox (k));
}

void AboutComponent::resized()
{
    const auto h = (float) getHeight() * scale;
    // Only two zeros count as unset; once either size is given, both are used as they are.
    const auto derived = buttonWidth == 0.0f && buttonHeight == 0.0f;
    const auto width = (int) (derived ? (float) getWidth() * 0.1f : buttonWidth);
    const auto height = (int) (derived ? h * 0.07f : buttonHeight);
    qvt::overlay::placeCentred (helpButton, *this, width, height, (int) (h * 0.13f * 5.6f));
}

void AboutComponent::mouseDown (const MouseEvent&)
{
    setVisible (false);
}

void AboutComponent::buttonClicked (Button* button)
{
    if (button == &helpButton)
        openHelpFile();
}

void AboutComponent::openHelpFile()
{
    // File expects an absolute path, so a relative or empty one becomes the empty File and ends in
    // the warning.
    const auto file = File::isAbsolutePath (helpFilePath) ? File (helpFilePath) : File();
    if (file == File() || ! file.existsAsFile())
    {
        brivane::platform::dialogs().showMessage (this, brivane::platform::DialogIcon::warning, "Warning",
                                                  "Help file does not exist!");
        return;
    }
    brivane::platform::launcher().openDocument (file);
}
}
