// A host restoring states on a thread of its own while the bars, on the message thread,
// read the current preset every tick and step from it: the path both sides touch must be
// safe to share (run in the thread-sanitizer build to see it).
#include "PresetBarTestSupport.h"

#include <support/MessageDispatch.h>

#include <atomic>
#include <thread>

using namespace qvt::test;

namespace
{
    class PresetThreads : public PresetBarFixture
    {
    };
}

TEST_F (PresetThreads, HostStatesRestoredOnAnotherThreadWhileBothBarsTickAndStep)
{
    preset ("Factory/F1.brivane", { { "type", "factory" } });
    preset ("User/U1.brivane");
    const auto x = preset (folders.root().getChildFile ("Elsewhere/X.brivane"));
    const auto y = preset (folders.root().getChildFile ("Elsewhere/Y.brivane"));

    // The states name valid presets that no row holds: stepping from them reads the current
    // path and loads nothing (a load would race with the host's own state change in the
    // parameter tree, which no lock of ours guards), so only the path is shared.
    auto bar = makeBar();
    auto maker = makeMakerBar();
    maker->refreshPresetMenus();

    // The host's states, made before the thread starts.
    std::vector<juce::MemoryBlock> states;
    for (const auto& named : { x, y })
    {
        restoreHostStateNaming (named.getFullPathName());
        states.emplace_back();
        processor->getStateInformation (states.back());
    }

    std::atomic<bool> done { false };
    std::thread host ([this, &states, &done]
    {
        for (int i = 0; i < 400; ++i)
        {
            const auto& state = states[(size_t) i % states.size()];
            processor->setStateInformation (state.getData(), (int) state.getSize());
        }
        done = true;
    });

    int rounds = 0;
    while (! done || rounds == 0)
    {
        bar->timerCallback();
        maker->timerCallback();
        bar->selectionBox->nextButton->triggerClick();
        maker->nextButton->triggerClick();
        brivane::test::dispatchPendingMessages();
        ++rounds;
    }
    host.join();

    const auto current = model().getCurrentPresetPath();
    EXPECT_TRUE (current == x.getFullPathName() || current == y.getFullPathName()) << current;
    EXPECT_EQ (processor->presetsAboutToLoad, 0);
}
