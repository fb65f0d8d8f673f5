#include "BuiltManuals.h"

#include <platform/PlatformFolders.h>

namespace brivane::test
{
juce::File builtManual (const juce::String& productName)
{
    return juce::File (BRIVANE_INSTALL_DOCS).getChildFile (productName).getChildFile (productName + " Manual.pdf");
}

juce::File installBuiltManual (const juce::String& productName)
{
    const auto folder = platform::userDataFolder().getChildFile ("doc/Brivane").getChildFile (productName);
    folder.createDirectory();
    builtManual (productName).getParentDirectory().copyDirectoryTo (folder);
    return folder.getChildFile (productName + " Manual.pdf");
}
}
