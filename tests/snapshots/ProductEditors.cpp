// The products' editors. Each product's editor issue replaces its entry with its
// interface sizes (and modes), and the expected size of each; Revalo's is in RevaloEditor.cpp.
#include "SnapshotRegistry.h"

#include <products/fennrow/BrivaneFennrowAudioProcessor.h>

namespace brivane::snapshots
{
namespace
{
    const Registration fennrow { { "fennrow", { "Default" }, { "default" },
                                   [] (const Shot&) { return editorOf (std::make_unique<::BrivaneFennrowAudioProcessor>()); } } };
}
}
