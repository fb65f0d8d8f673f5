#include "PresetManager.h"

#include <platform/Dialogs.h>
#include <platform/PlatformFolders.h>
#include <platform/SafeXml.h>

namespace brivane
{
namespace
{
    // Belongs to no component: centred on the screen.
    void showWarningBox (const juce::String& title, const juce::String& message)
    {
        platform::dialogs().showMessage (nullptr, platform::DialogIcon::warning, title, message);
    }
}

std::unique_ptr<juce::XmlElement> readPresetOfProduct (const juce::File& file, const ProductInfo& productInfo)
{
    if (file.getFullPathName().isEmpty() || ! file.exists() || file.isDirectory())
        return {};

    auto root = xml::parse (file, platform::OutsideFile::preset);
    if (root == nullptr
        || root->getTagName() != productInfo.company
        || root->getStringAttribute ("product") != productInfo.product)
        return {};

    return root;
}

PresetManager::PresetManager (const ProductInfo& info, IPreferenceManager& preferenceManager)
    : productInfo (info), preferences (preferenceManager), warningPresenter (showWarningBox)
{
}

PresetManager::~PresetManager() = default;

void PresetManager::addListener (PresetManagerListener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void PresetManager::removeListener (PresetManagerListener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

template <typename Call>
void PresetManager::callListeners (Call&& call)
{
    // Last registered first; a listener may remove itself or others during its call.
    for (int i = listeners.size(); --i >= 0;)
    {
        call (*listeners.getUnchecked (i));
        i = juce::jmin (i, listeners.size());
    }
}

bool PresetManager::applyPresetFile (const juce::File& file)
{
    auto root = readPresetOfProduct (file, productInfo);
    if (root == nullptr)
        return false;

    callListeners ([&root] (PresetManagerListener& l) { l.handlePresetLoad (root.get(), false); });
    return true;
}

void PresetManager::loadPreset (juce::File file)
{
    if (applyPresetFile (file))
        setPresetPath (file.getFullPathName());
}

void PresetManager::savePreset (juce::File file)
{
    juce::XmlElement element (productInfo.company);
    element.setAttribute ("product", productInfo.product);
    element.setAttribute ("version", productInfo.version);

    callListeners ([&element] (PresetManagerListener& l) { l.handlePresetSave (&element, false); });

    // JUCE's standard text form: declaration, blank line, two-blank indent, attributes
    // wrapped at 60 characters, CR LF; written beside the target, then moved over it.
    if (file != juce::File() && element.writeTo (file, {}))
        setPresetPath (file.getFullPathName());
    else if (warningPresenter)
        warningPresenter (productInfo.qualifiedProductName() + ".", kPresetSaveFailedMessage);
}

void PresetManager::loadDefaultPreset()
{
    // The current preset only ever names a file that was loaded: naming the factory default
    // while other settings are in place would have a later "Save" write them over it. A
    // chosen default that no longer loads gives way to the factory default, loaded; when
    // that fails too, the current preset stays as it was.
    const auto factoryDefault = getFactoryPresetDirectory().getChildFile (productInfo.defaultPresetName + "." + productInfo.shortCode);
    const auto chosen = platform::fileFromStoredPath (preferences.getPreference (kDefaultPresetPreference, factoryDefault.getFullPathName()));

    for (const auto& file : { chosen, factoryDefault })
    {
        if (applyPresetFile (file))
        {
            setPresetPath (file.getFullPathName());
            return;
        }
        if (file == factoryDefault)
            return;
    }
}

void PresetManager::loadResetPreset()
{
    loadPreset (getFactoryPresetDirectory().getChildFile (kResetPresetName + "." + productInfo.shortCode));
}

void PresetManager::setCurrentPresetAsDefault()
{
    preferences.setPreference (kDefaultPresetPreference, getCurrentPreset().getFullPathName());
}

void PresetManager::stepToNextPreset (StepDirection direction)
{
    const auto currentPreset = getCurrentPreset();
    if (currentPreset == juce::File())
        return;

    // Letter case is ignored throughout, as on the file systems the products ship for.
    const auto wildcard = "*." + productInfo.shortCode;
    juce::Array<juce::File> presets;
    for (const auto& entry : juce::RangedDirectoryIterator (currentPreset.getParentDirectory(), false, "*",
                                                           juce::File::findFiles))
        if (entry.getFile().getFileName().matchesWildcard (wildcard, true))
            presets.add (entry.getFile());

    std::stable_sort (presets.begin(), presets.end(), [] (const juce::File& a, const juce::File& b) {
        return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0;
    });

    // The file itself first: on a file system that keeps letter case apart, two names that
    // differ only in case are two presets, and the step must leave the one it is on.
    const auto currentPath = currentPreset.getFullPathName();
    int index = presets.indexOf (currentPreset);
    for (int i = 0; i < presets.size() && index < 0; ++i)
        if (presets.getReference (i).getFullPathName().equalsIgnoreCase (currentPath))
            index = i;

    if (index < 0)
        return;

    const int n = presets.size();
    const int chosen = direction == StepDirection::previous ? (index == 0 ? n - 1 : index - 1)
                                                            : (index + 1 == n ? 0 : index + 1);
    loadPreset (presets.getReference (chosen));
}

juce::File PresetManager::getCurrentPreset() const
{
    const std::lock_guard<std::mutex> guard (currentPresetLock);
    return currentPreset;
}

void PresetManager::setCurrentPreset (const juce::File& file)
{
    // The old path's text is released outside the lock.
    juce::File previous (file);
    {
        const std::lock_guard<std::mutex> guard (currentPresetLock);
        std::swap (currentPreset, previous);
    }
}

juce::String PresetManager::getPresetPath()
{
    return getCurrentPreset().getFullPathName();
}

void PresetManager::setPresetPath (juce::String path)
{
    setCurrentPreset (platform::fileFromStoredPath (path));
    sendChangeMessage();
}

juce::String PresetManager::getPresetName()
{
    return getCurrentPreset().getFileNameWithoutExtension();
}

juce::File PresetManager::getRootPresetDirectory()
{
    return platform::audioPresetsFolder().getChildFile (productInfo.company)
                                         .getChildFile (productInfo.qualifiedProductName());
}

juce::File PresetManager::getFactoryPresetDirectory()
{
    return getRootPresetDirectory().getChildFile ("Factory");
}

juce::File PresetManager::getUserPresetDirectory()
{
    return getRootPresetDirectory().getChildFile ("User");
}
}
