#include "EditorRig.h"

#include <support/RealtimeCheck.h>

#include <atomic>
#include <random>
#include <thread>

namespace fennrow::test
{
namespace
{
    // Another thread setting every parameter (the interface size aside) again and again,
    // as a host's automation does, while it lives.
    class Automation
    {
    public:
        explicit Automation (juce::AudioProcessor& processor)
            : worker ([this, &processor] {
                  std::mt19937 random (5);
                  std::uniform_real_distribution<float> unit (0.0f, 1.0f);
                  while (! stop)
                      for (auto* p : processor.getParameters())
                          if (p->getName (100) != "GlobalUISize")
                              p->setValueNotifyingHost (unit (random));
              })
        {
        }

        ~Automation()
        {
            stop = true;
            worker.join();
        }

    private:
        std::atomic<bool> stop { false };
        std::thread worker;
    };

    // Once the design workers have finished what the last automated values asked of them:
    // a design in progress holds blocks of its own.
    std::int64_t quietLiveAllocations()
    {
        EditorRig::settleMessages();
        const auto live = settledCount ([] { return liveAllocations(); });
        EXPECT_TRUE (live.has_value()) << "the process's threads never came to rest";
        return live.value_or (0);
    }

    // Opening and closing the editor leaves nothing behind, also while the parameters
    // change on another thread. Without a window nothing is painted, so JUCE's caches of
    // the whole process stay out of the count and it can be exact.
    TEST (FennrowEditorLifetime, OpeningAgainAndAgainLeavesNothingBehind)
    {
        for (const bool automated : { false, true })
        {
            EditorRig rig;
            const auto openings = [&rig, automated] (int n) {
                std::unique_ptr<Automation> automation;
                if (automated)
                    automation = std::make_unique<Automation> (rig.processor);
                for (int opening = 0; opening < n; ++opening)
                {
                    rig.open();
                    dispatchMessagesFor (5);
                }
                rig.close();
            };

            openings (3);
            const auto before = quietLiveAllocations();
            openings (20);
            EXPECT_EQ (quietLiveAllocations() - before, 0) << (automated ? "automated" : "still");
        }
    }
}
}
