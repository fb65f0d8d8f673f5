// The core controls in both revisions, over a small preset tree.
#include "ControlsSheet.h"
#include "SnapshotRegistry.h"

#include <support/TestFactory.h>

namespace brivane::snapshots
{
namespace
{
    // The core is declared before the sheet, so the sheet, which was built on that core, is
    // destroyed first.
    struct ControlsOnTestCore
    {
        explicit ControlsOnTestCore (CoreRevision revision) : core (revision)
        {
            // The presets must be written before the next step, since one of them is loaded by its
            // path. Two folders, Factory and User, give the preset tree more than one branch.
            for (auto name : { "Factory/Init.brv", "Factory/Warm Tape.brv", "User/Lo-Fi Keys.brv" })
                core.writePreset (name);
            core.presets().loadPreset (core.presets().getRootPresetDirectory().getChildFile ("Factory/Warm Tape.brv"));
            sheet = std::make_unique<test::ControlsSheet> (core.pluginCore(), revision);
        }

        test::TestCore core;
        std::unique_ptr<test::ControlsSheet> sheet;
    };

    const Registration coreControls { { "core-controls", { "Default" }, { "vintage", "reverb" },
                                        [] (const Shot& shot) {
                                            // Index 1 is "reverb" in the mode list of this entry
                                            // and anything else falls back to vintage, so the
                                            // order of that list matters here.
                                            const auto revision = shot.modeIndex == 1 ? CoreRevision::reverb : CoreRevision::vintage;
                                            return componentOf<ControlsOnTestCore> (std::make_unique<ControlsOnTestCore> (revision),
                                                                                    [] (ControlsOnTestCore& o) -> juce::Component& { return *o.sheet; });
                                        },
                                        [] (const Shot&) { return juce::Rectangle<int> (test::ControlsSheet::width, test::ControlsSheet::height); } } };
}
}
