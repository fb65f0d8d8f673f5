#pragma once

namespace brivane
{
    // The two plug-ins carry two revisions of this library. The product chooses its
    // revision through its ProductInfo; the library behaves accordingly.
    //  - vintage: the newer revision (full product name in ProductInfo::product,
    //    module latencies with a compensated dry path, log and resampler-filter
    //    mappings, semitone texts).
    //  - reverb: the older revision (global mix and mix lock, bypass early return,
    //    undelayed dry path, company + product as the full name).
    enum class CoreRevision
    {
        vintage = 0,
        reverb = 1
    };
}
