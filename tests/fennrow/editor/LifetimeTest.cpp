#include "EditorRig.h"

#include <support/RealtimeCheck.h>

#include <atomic>
#include <iterator>
#include <random>
#include <thread>

namespace fennrow::test
{
namespace
{
    // Another thread setting every parameter (the interface size aside) again and again,
    // as a host's automation does, while it lives: each sweep sets each parameter to the
    // next of a fixed cycle of values. The counts compare openings that met the same values:
    // what a value leaves once for good (the parameter state's first copy of a parameter, a
    // text measured once) is no leak. When it ends it sets the parameters back as they were:
    // the filters' workers keep the design of the last values for the audio thread, and a
    // design's size follows the values.
    class Automation
    {
    public:
        explicit Automation (juce::AudioProcessor& processor)
            : parameters (processor.getParameters()),
              initial (valuesOf (parameters)),
              worker ([this] {
                  static constexpr float cycle[] { 0.0f, 0.13f, 0.27f, 0.5f, 0.61f, 0.84f, 1.0f };
                  constexpr int length = (int) std::size (cycle);
                  for (int sweep = 0; ! stop; ++sweep)
                  {
                      for (int i = 0; i < parameters.size(); ++i)
                          if (parameters[i]->getName (100) != "GlobalUISize")
                              parameters[i]->setValueNotifyingHost (cycle[(sweep + i) % length]);
                      if (sweep % length == length - 1)
                          ++cycles;
                  }
              })
        {
        }

        ~Automation()
        {
            stop = true;
            worker.join();
            for (size_t i = 0; i < initial.size(); ++i)
                parameters[(int) i]->setValueNotifyingHost (initial[i]);
        }

        // Whole cycles of values set so far.
        int cyclesDone() const { return cycles.load(); }

    private:
        static std::vector<float> valuesOf (const juce::Array<juce::AudioProcessorParameter*>& parameters)
        {
            std::vector<float> values;
            for (auto* p : parameters)
                values.push_back (p->getValue());
            return values;
        }

        const juce::Array<juce::AudioProcessorParameter*>& parameters;
        const std::vector<float> initial;
        std::atomic<bool> stop { false };
        std::atomic<int> cycles { 0 };
        std::thread worker;
    };

    // Once the parameter state has copied the last values into its tree (its timer would do
    // so at a moment of its own) and the design workers have finished what those values
    // asked of them: a design in progress holds blocks of its own.
    std::int64_t quietLiveAllocations (EditorRig& rig)
    {
        rig.processor.getPluginCore().getParameterTree().copyState();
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
                // On a loaded machine the automation may not have set every value yet.
                for (int opening = 0; opening < n || (automation != nullptr && automation->cyclesDone() < 1 && opening < 2000); ++opening)
                {
                    rig.open();
                    dispatchMessagesFor (5);
                }
                rig.close();
            };

            openings (3);
            const auto before = quietLiveAllocations (rig);
            openings (20);
            EXPECT_EQ (quietLiveAllocations (rig) - before, 0) << (automated ? "automated" : "still");
        }
    }
}
}
