#pragma once

#include <juce_events/juce_events.h>
#include <atomic>
#include <memory>
#include <utility>

namespace qvt
{
    // Posts calls to the message thread on behalf of one owner. A call that runs after
    // its owner called cancelAll (at the start of its destruction) does nothing; with no
    // message manager nothing is posted. Posting allocates.
    class PostedCalls
    {
    public:
        PostedCalls() = default;
        ~PostedCalls() { cancelAll(); }

        PostedCalls (const PostedCalls&) = delete;
        PostedCalls& operator= (const PostedCalls&) = delete;

        template <typename Fn>
        void post (Fn&& fn) const
        {
            if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
                return;

            juce::MessageManager::callAsync ([owner = alive, fn = std::forward<Fn> (fn)]() mutable
            {
                if (owner->load (std::memory_order_acquire))
                    fn();
            });
        }

        void cancelAll() noexcept { alive->store (false, std::memory_order_release); }

    private:
        std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    };
}
