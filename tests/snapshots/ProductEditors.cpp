// The products' editors. Each product's editor issue replaces its entry with its
// interface sizes (and modes), and the expected size of each; Revalo's is in RevaloEditor.cpp.
#include "SnapshotRegistry.h"

#include <products/fennrow/BrivaneFennrowAudioProcessor.h>
#include <products/fennrow/FactoryPresets.h>

namespace brivane::snapshots
{
namespace
{
    // At each size: as it opens, and with the knobs turned and the switches and keys on.
    const Registration fennrow { { "fennrow", { "Small", "Medium", "Large" }, { "default", "engaged" },
                                   [] (const Shot& shot) {
                                       // The shot is captured by value, so the callback holds its
                                       // own copy of the size and mode indices.
                                       return editorOf (installed<::BrivaneFennrowAudioProcessor> (fennrow::writeFactoryPresets), [shot] (juce::AudioProcessor& p) {
                                           auto& tree = dynamic_cast<::BrivaneFennrowAudioProcessor&> (p).getPluginCore().getParameterTree();
                                           // setValueNotifyingHost takes a normalised value from 0
                                           // to 1, so the numbers below are positions within each
                                           // parameter's range, not plain units. The id must exist
                                           // in the tree, because the result of getParameter is
                                           // used without a check.
                                           const auto set = [&tree] (const char* id, float value) { tree.getParameter (id)->setValueNotifyingHost (value); };
                                           // The three sizes are spread evenly over the normalised
                                           // range: index 0 gives 0, 1 gives 0.5 and 2 gives 1.
                                           set ("GlobalUISize", (float) shot.sizeIndex / 2.0f);
                                           // Mode 0, "default", skips this and keeps the values
                                           // the editor opens with.
                                           if (shot.modeIndex == 1)
                                               for (const auto& [id, value] : { std::pair ("SaturationDepth", 0.3f), std::pair ("MovementDepth", 0.55f),
                                                                                std::pair ("ChorusDepth", 0.8f), std::pair ("NoiseNoiseLevel", 1.0f),
                                                                                std::pair ("ResamplerSampleRate", 0.4f), std::pair ("NoiseNoiseSource", 0.5f),
                                                                                std::pair ("SaturationMode", 1.0f), std::pair ("ChorusMode", 1.0f),
                                                                                std::pair ("NoiseNoisePost", 1.0f), std::pair ("ResamplerPreFilter", 0.0f),
                                                                                std::pair ("ResamplerHighPassFilter", 1.0f), std::pair ("GlobalBypass", 1.0f) })
                                                   set (id, value);
                                       });
                                   },
                                   [] (const Shot& shot) {
                                       // The casts drop the fraction. Small gives 733 by 461 (from
                                       // 733.5 and 461.25), Medium 855 by 538 (from 855.75 and
                                       // 538.125), and Large the full 978 by 615.
                                       const auto scale = shot.sizeIndex == 0 ? 0.75f : shot.sizeIndex == 1 ? 0.875f : 1.0f;
                                       return juce::Rectangle<int> ((int) (978.0f * scale), (int) (615.0f * scale));
                                   } } };
}
}
