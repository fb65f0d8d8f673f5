#pragma once

#include <core/ModuleInterfaces.h>

namespace fennrow
{
    // The current plain value of a module's index-th parameter (0 for a handle the tree lacks).
    inline float parameterValue (const brivane::ModuleInfo& info, size_t index) noexcept
    {
        const auto& values = info.parameterValues;
        return index < values.size() && values[index] != nullptr ? values[index]->load (std::memory_order_relaxed) : 0.0f;
    }
}
