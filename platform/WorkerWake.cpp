#include "WorkerWake.h"

#include <cerrno>

namespace brivane::platform
{
WorkerWake::WorkerWake() noexcept
{
    sem_init (&semaphore, 0, 0);
}

WorkerWake::~WorkerWake()
{
    sem_destroy (&semaphore);
}

void WorkerWake::post() noexcept
{
    // Only the first post after a wake reaches the semaphore, so its count stays at most 1.
    if (! posted.exchange (true))
        sem_post (&semaphore);
}

void WorkerWake::wait() noexcept
{
    while (sem_wait (&semaphore) != 0 && errno == EINTR)
    {
    }
    // Cleared before the worker looks for work: whatever a later post announces is either
    // seen by that look or wakes the worker again.
    posted.store (false);
}
}
