// Revalo's editor as a buyer sees it: at each interface size with the power on (the
// waveform fed with a phrase of decaying notes) and off; at "Large" also a hovered knob
// with its value bubble and help line, the help menu open under its button, and the about
// panel. And a sheet of the 22 generated images and the power icon's four states.
#include "SnapshotRegistry.h"

#include <framework/qvt/controls/GlowButton.h>
#include <framework/qvt/editor/QVTPluginSettings.h>
#include <products/revalo/BrivaneRevaloAudioProcessor.h>
#include <products/revalo/RevaloParameterIds.h>
#include <products/revalo/editor/BrivaneRevaloAudioProcessorEditor.h>
#include <products/revalo/editor/RevaloArtwork.h>
#include <support/GuiTestKit.h>

#include <cmath>

namespace brivane::snapshots
{
namespace
{
    using Editor = BrivaneRevaloAudioProcessorEditor;
    using Stage = std::function<void (Editor&, BrivaneRevaloAudioProcessor&)>;

    // 512 blocks of 256 samples: notes of falling pitch and level, each decaying.
    void feedWaveform (RevaloComponent& view)
    {
        // Each sample gets an absolute index n, so notes run on across block borders. A note lasts
        // 11025 samples, a quarter second at 44100 Hz, and 512 * 256 = 131072 samples hold eleven
        // whole notes and most of a twelfth.
        juce::AudioBuffer<float> block (2, 256);
        // Kept outside both loops so the sine goes on without a jump at block and note borders;
        // restarting it would put clicks into the drawn waveform.
        double phase = 0.0;
        for (int b = 0; b < 512; ++b)
        {
            for (int i = 0; i < 256; ++i)
            {
                const auto n = b * 256 + i;
                const auto note = n / 11025;
                const auto t = (double) (n % 11025) / 44100.0;
                // The starting level steps from 0.85 down to 0.60 over six notes and then repeats.
                // Within a note the exponential falls to about a tenth (exp (-2.25)) before the
                // next one starts.
                const auto level = (0.85 - 0.05 * (note % 6)) * std::exp (-t * 9.0);
                // The pitch goes through 110, 165, 247.5 and 371.25 Hz and starts again at every
                // fourth note.
                phase += juce::MathConstants<double>::twoPi * (110.0 * std::pow (1.5, note % 4)) / 44100.0;
                // The weights 0.8 and 0.2 add up to 1, so no sample exceeds the note's level and
                // nothing clips.
                const auto sample = (float) (level * (0.8 * std::sin (phase) + 0.2 * std::sin (3.0 * phase)));
                block.setSample (0, i, sample);
                block.setSample (1, i, sample);
            }
            view.pushAudioBuffer (block, 256);
        }
    }

    // The editor staged when it is made (what the editor's timers may then settle) and
    // again just before it is photographed.
    class StagedRevalo : public Subject
    {
    public:
        // The late stage is only stored here and waits for component(). When no editor could be
        // made, inner stays null and the early stage is skipped, which callers find out through
        // valid().
        StagedRevalo (int sizeId, Stage early, Stage late) : lateStage (std::move (late))
        {
            // editorOf runs this callback before it creates the editor, so the chosen size is
            // already in the settings file when the editor is built. Writing it afterwards would
            // be too late for an editor that reads its size on creation.
            inner = editorOf (std::make_unique<::BrivaneRevaloAudioProcessor>(), [sizeId] (juce::AudioProcessor&)
            {
                QVTPluginSettings settings;
                settings.setGuiSize (sizeId);
                settings.writeToFile();
            });
            if (inner != nullptr && early)
                early (editor(), processor());
        }

        // Must be true before editor(), processor() or component() is called, since all three go
        // through inner.
        bool valid() const { return inner != nullptr; }

        juce::Component& component() override
        {
            // The exchange empties lateStage before running it, so a second call returns the
            // editor without staging it again. The program calls this after pumping messages and
            // right before the snapshot, so timers get no chance to undo what the stage sets.
            if (lateStage)
                std::exchange (lateStage, {}) (editor(), processor());
            return editor();
        }

        // A reference cast throws std::bad_cast if the subject holds some other editor, instead of
        // handing back a null pointer.
        Editor& editor() { return dynamic_cast<Editor&> (inner->component()); }
        BrivaneRevaloAudioProcessor& processor() { return dynamic_cast<BrivaneRevaloAudioProcessor&> (*editor().getAudioProcessor()); }

    private:
        // Owns both the processor and the editor; the references handed out above are valid only
        // as long as this object lives.
        std::unique_ptr<Subject> inner;
        Stage lateStage;
    };

    // Wraps the validity check for the sheets: a null result makes the program report a failure
    // for that shot and go on with the next.
    std::unique_ptr<Subject> staged (int sizeId, Stage early, Stage late = {})
    {
        auto subject = std::make_unique<StagedRevalo> (sizeId, std::move (early), std::move (late));
        return subject->valid() ? std::move (subject) : nullptr;
    }

    // Takes the value in the parameter's own units and converts it, because the notifying setter
    // expects 0 to 1. The id must name an existing parameter, as the pointer is used unchecked.
    void setPlain (BrivaneRevaloAudioProcessor& p, const juce::String& id, float plain)
    {
        auto* parameter = p.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    // The view with a look that the editor and its menu windows would show: the popup
    // menu drawn by the editor's default look under the button that opens it.
    class WithMenu : public juce::Component
    {
    public:
        // Needs a valid subject, because the editor is reached at once. The size is copied here a
        // single time, so the editor must already have its final size.
        WithMenu (std::unique_ptr<StagedRevalo> subject) : inner (std::move (subject))
        {
            auto& editor = inner->editor();
            setSize (editor.getWidth(), editor.getHeight());
        }

        void paint (juce::Graphics& g) override
        {
            // The editor is painted into an image first and the menu goes on top of it, so no real
            // menu window has to open or stay open for the picture.
            auto& editor = inner->editor();
            g.drawImageAt (test::snapshot (editor), 0, 0);

            auto& look = *editor.defaultLookAndFeel;
            juce::StringArray texts;
            // These point at the items inside helpPopupMenu itself, so the menu must not change
            // while this paint runs.
            std::vector<const juce::PopupMenu::Item*> items;
            for (juce::PopupMenu::MenuItemIterator it (editor.helpPopupMenu); it.next();)
                items.push_back (&it.getItem());

            // The menu is as wide as its widest item and as tall as all items together. The single
            // heights are kept because separators and text items may differ, and the drawing loop
            // below needs the same numbers.
            int width = 0, height = 0;
            std::vector<int> heights;
            for (auto* item : items)
            {
                int w = 0, h = 0;
                look.getIdealPopupMenuItemSize (item->text, item->isSeparator, -1, w, h);
                width = juce::jmax (width, w);
                heights.push_back (h);
                height += h;
            }
            const auto border = look.getPopupMenuBorderSize();
            // The button sits inside mainView, so its bounds are converted to the editor's
            // coordinates, which are also those of this picture.
            const auto button = editor.getLocalArea (&editor.mainView.manualButton, editor.mainView.manualButton.getLocalBounds());
            // The menu starts at the button's left edge, 2 pixels below it, but moves left where
            // it would come closer than 4 pixels to the right edge. With a width of 200 and a
            // border of 2 in an 870 wide editor, x is at most 870 - 200 - 4 - 4 = 662 and the menu
            // ends at 866.
            const juce::Rectangle<int> menu (juce::jmin (button.getX(), getWidth() - width - 2 * border - 4), button.getBottom() + 2,
                                             width + 2 * border, height + 2 * border);

            // After the clip and the origin shift the look draws as if the menu were its own
            // window with its corner at 0, 0. The restore at the end undoes both.
            g.saveState();
            g.reduceClipRegion (menu);
            g.setOrigin (menu.getPosition());
            look.drawPopupMenuBackground (g, menu.getWidth(), menu.getHeight());
            auto y = border;
            for (size_t i = 0; i < items.size(); ++i)
            {
                const auto& item = *items[i];
                const juce::Rectangle<int> area (border, y, width, heights[i]);
                // The first item is drawn highlighted, as if the mouse were on it. A colour is
                // passed only where the item sets one; a null pointer leaves the text colour to
                // the look.
                look.drawPopupMenuItem (g, area, item.isSeparator, item.isEnabled, i == 0, item.isTicked, false, item.text,
                                        {}, nullptr, item.colour != juce::Colour() ? &item.colour : nullptr);
                y += heights[i];
            }
            g.restoreState();
        }

        // Has to live as long as the picture, since every paint reads the editor again.
        std::unique_ptr<StagedRevalo> inner;
    };

    // Returns the picture and not the editor, so StagedRevalo::component() is never called on this
    // path and a late stage would not run; the help menu shot therefore passes an empty one.
    struct MenuSubject : Subject
    {
        std::unique_ptr<WithMenu> picture;
        juce::Component& component() override { return *picture; }
    };

    // Shared by several shots: staged() takes its stages by value, so each shot moves from its own
    // copy and this one stays usable.
    const Stage powerOn = [] (Editor& editor, BrivaneRevaloAudioProcessor&) { feedWaveform (editor.mainView); };

    // The settings count sizes from 1, the sheet from 0, hence sizeIndex + 1. Both modes stage
    // early, so the messages pumped before the snapshot can bring the view up to date.
    const Registration revalo { { "revalo", { "Small", "Medium", "Large" }, { "power-on", "power-off" },
                                  [] (const Shot& shot) -> std::unique_ptr<Subject>
                                  {
                                      if (shot.modeIndex == 0)
                                          return staged (shot.sizeIndex + 1, powerOn);
                                      return staged (shot.sizeIndex + 1, [] (Editor& editor, BrivaneRevaloAudioProcessor& p)
                                      {
                                          // The waveform is fed here too, so that both modes start
                                          // from the same signal and differ only in the power
                                          // state.
                                          feedWaveform (editor.mainView);
                                          setPlain (p, kParamPower, 0.0f);
                                          p.powerLevel = 0.0f; // the fade-out has run
                                      });
                                  },
                                  [] (const Shot& shot)
                                  {
                                      // Indexed by sizeIndex, so the order must match the size
                                      // names above. Small and Medium are 80 and 90 percent of
                                      // Large: 870 * 0.9 = 783, and 615 * 0.9 = 553.5 becomes 553.
                                      const juce::Rectangle<int> sizes[] { { 696, 492 }, { 783, 553 }, { 870, 615 } };
                                      return sizes[shot.sizeIndex];
                                  } } };

    // Shares the product name with the sheet above, so its pictures land in the same folder. The
    // mode names must differ from that sheet's, or "large-..." files would overwrite each other.
    // Its only size has index 0, so the size id 3 is written out.
    const Registration details { { "revalo", { "Large" }, { "hovered-knob", "help-menu", "about" },
                                   [] (const Shot& shot) -> std::unique_ptr<Subject>
                                   {
                                       // No mouse event is sent; each effect of the hover is set
                                       // by hand, late, so that the pumped timers cannot clear it.
                                       if (shot.modeIndex == 0)
                                           return staged (3, powerOn, [] (Editor& editor, BrivaneRevaloAudioProcessor&)
                                           {
                                               auto& view = editor.mainView;
                                               // Synchronous, because no messages are dispatched
                                               // between this stage and the snapshot; an
                                               // asynchronous notification would arrive too late to
                                               // show.
                                               view.mixKnob.setValue (72.0, juce::sendNotificationSync);
                                               view.mixKnob.showPopupDisplay();
                                               view.mixCaption.setVisible (false);
                                               view.hintLabel.setText (view.mixKnob.getDescription(), juce::dontSendNotification);
                                           });
                                       if (shot.modeIndex == 1)
                                       {
                                           auto subject = std::make_unique<StagedRevalo> (3, powerOn, Stage {});
                                           // Checked before WithMenu is made, as its constructor
                                           // already uses the editor.
                                           if (! subject->valid())
                                               return nullptr;
                                           auto held = std::make_unique<MenuSubject>();
                                           held->picture = std::make_unique<WithMenu> (std::move (subject));
                                           return held;
                                       }
                                       return staged (3, powerOn, [] (Editor& editor, BrivaneRevaloAudioProcessor&)
                                       {
                                           editor.aboutComponent.setVisible (true);
                                           // Raised above its sibling components; false means it
                                           // does not take the keyboard focus.
                                           editor.aboutComponent.toFront (false);
                                       });
                                   },
                                   [] (const Shot&) { return juce::Rectangle<int> (870, 615); } } };

    //==============================================================================
    // Every generated image on the display's dark grey, enlarged where small, with its
    // name; then the power button off, on, under the mouse and pressed.
    class ArtworkSheet : public juce::Component
    {
    public:
        // The size has to hold the fixed positions used in paint: the last row starts at y = 1060,
        // its icons at 1082, and they end at 1162.
        ArtworkSheet() { setSize (1400, 1180); }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xFF3A3D46));
            g.setFont (juce::Font (13.0f));

            // The area comes by value, so cutting 18 pixels off for the name also moves the
            // picture down: a cell at y = 10 draws its picture from y = 28. The area limits the
            // text only; the picture takes its own size times the scale, while the label gives the
            // unscaled size.
            const auto cell = [&] (juce::Rectangle<int> area, const juce::String& name, const juce::Image& image, float scale)
            {
                g.setColour (juce::Colour (0xFFE8EAF0));
                g.drawText (name + " (" + juce::String (image.getWidth()) + " x " + juce::String (image.getHeight()) + ")",
                            area.removeFromTop (18), juce::Justification::centredLeft);
                const auto target = juce::Rectangle<float> (0.0f, 0.0f, (float) image.getWidth() * scale, (float) image.getHeight() * scale)
                                        .withPosition (area.getPosition().toFloat());
                g.drawImage (image, target, juce::RectanglePlacement::stretchToFit);
            };

            namespace images = revalo::images;
            cell ({ 10, 10, 880, 640 }, images::background, revalo::getArtworkImage (images::background), 1.0f);
            cell ({ 900, 10, 480, 200 }, images::displayOverlay, revalo::getArtworkImage (images::displayOverlay), 1.0f);
            cell ({ 900, 220, 480, 200 }, images::intervalSelected, revalo::getArtworkImage (images::intervalSelected), 1.0f);
            // Lies in the right part of the cell before it, which leaves that picture 1120 - 900 =
            // 220 pixels of width.
            cell ({ 1120, 220, 260, 210 }, images::modeSelected, revalo::getArtworkImage (images::modeSelected), 1.0f);
            cell ({ 900, 440, 480, 60 }, images::productLogo, revalo::getArtworkImage (images::productLogo), 2.0f);
            cell ({ 900, 520, 480, 40 }, images::bandSlider, revalo::getArtworkImage (images::bandSlider), 1.5f);

            // The knob strip: eleven of its frames, minimum to maximum.
            const auto strip = revalo::getArtworkImage (images::knobStrip);
            g.setColour (juce::Colour (0xFFE8EAF0));
            g.drawText ("knob-strip (85 x 8585): frames 0, 10, ... 100", 10, 660, 900, 18, juce::Justification::centredLeft);
            // Frames are stacked downwards, 85 pixels each. Frame 100 starts at 8500 and ends at
            // 8585, the strip's full height, so the eleventh picture still lies inside the image.
            for (int i = 0; i <= 10; ++i)
                g.drawImage (strip, 10 + i * 90, 680, 85, 85, 0, i * 10 * 85, 85, 85);

            auto y = 790;
            // Generic because the name arrays differ in type. It captures y by reference and moves
            // it down 90 after each row, so the order of the calls decides the layout: 790, 880,
            // 970, then 1060 for the power icons.
            auto row = [&] (const auto& names, float scale, int step)
            {
                auto x = 10;
                for (const auto* name : names)
                {
                    cell ({ x, y, step, 80 }, name, revalo::getArtworkImage (name), scale);
                    x += step;
                }
                y += 90;
            };
            row (images::bandSolo, 4.0f, 225);
            row (images::makerLogo, 3.0f, 300);
            // Joined into one array so that both buttons share a row; six cells of 160 take 960
            // pixels.
            std::array<const char*, 6> buttons { images::sizeButton[0], images::sizeButton[1], images::sizeButton[2],
                                                 images::manualButton[0], images::manualButton[1], images::manualButton[2] };
            row (buttons, 3.0f, 160);

            // The power button in its four states, on the display's colour.
            g.setColour (juce::Colour (0xFFE8EAF0));
            g.drawText ("power icon: off, on, over, down (80 x 80)", 10, y, 900, 18, juce::Justification::centredLeft);
            // State 1 is the only one toggled on; over and down are shown for a button that is
            // off. Calling paintButton directly gives these looks without a mouse.
            for (int state = 0; state < 4; ++state)
            {
                GlowButton button;
                button.shape = revalo::getPowerIcon();
                button.setSize (80, 80);
                button.setToggleState (state == 1, juce::dontSendNotification);
                juce::Image image (juce::Image::ARGB, 80, 80, true);
                {
                    juce::Graphics ig (image);
                    ig.fillAll (juce::Colour (0xFF1C1E24));
                    button.paintButton (ig, state == 2, state == 3);
                }
                g.drawImageAt (image, 10 + state * 100, y + 22);
            }
        }
    };

    // Gives no expected size, so the program compares the picture with the component's own bounds.
    const Registration artworkSheet { { "revalo-artwork", { "Default" }, { "sheet" },
                                        [] (const Shot&) { return componentOf<ArtworkSheet> (std::make_unique<ArtworkSheet>(),
                                                                                             [] (ArtworkSheet& s) -> juce::Component& { return s; }); } } };
}
}
