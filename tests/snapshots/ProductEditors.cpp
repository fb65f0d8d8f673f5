// The products' editors. Each product's editor issue replaces its entry with its
// interface sizes (and modes), and the expected size of each.
#include "SnapshotRegistry.h"

#include <products/fennrow/BrivaneFennrowAudioProcessor.h>
#include <framework/qvt/editor/QVTPluginSettings.h>
#include <products/revalo/BrivaneRevaloAudioProcessor.h>

namespace brivane::snapshots
{
namespace
{
    const Registration fennrow { { "fennrow", { "Default" }, { "default" },
                                   [] (const Shot&) { return editorOf (std::make_unique<::BrivaneFennrowAudioProcessor>()); } } };

    // Revalo's editor opens at the size "plugin.settings" names (ids 1 to 3).
    const Registration revalo { { "revalo", { "Small", "Medium", "Large" }, { "default" },
                                  [] (const Shot& shot)
                                  {
                                      return editorOf (std::make_unique<::BrivaneRevaloAudioProcessor>(), [&shot] (juce::AudioProcessor&)
                                      {
                                          QVTPluginSettings settings;
                                          settings.setGuiSize (shot.sizeIndex + 1);
                                          settings.writeToFile();
                                      });
                                  },
                                  [] (const Shot& shot)
                                  {
                                      const juce::Rectangle<int> sizes[] { { 696, 492 }, { 783, 553 }, { 870, 615 } };
                                      return sizes[shot.sizeIndex];
                                  } } };
}
}
