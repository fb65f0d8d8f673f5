#include "PluginHost.h"

#include <support/GuiTestKit.h>
#include <support/MessageDispatch.h>

#include <gtest/gtest.h>

#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <dlfcn.h>

#include <functional>
#include <map>
#include <string>

using namespace brivane::test;

// A host that finds two bundles of one URI (an older install beside a newer one) keeps the
// plug-in of one and may load its editor from the other's binary: two copies of the library
// in one process, and the editor's copy handed an instance that the other copy made. Built
// on that object, the editor drew nothing (its repaints went to the other copy's windowing)
// and left threads of the editor's copy running after that copy was unloaded. Here the two
// copies are loaded directly, as such a host loads them, with the features hosts give.
namespace
{
    class Library
    {
    public:
        explicit Library (const juce::File& file) : handle (dlopen (file.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL)) {}
        ~Library() { if (handle != nullptr) dlclose (handle); }

        Library (const Library&) = delete;
        Library& operator= (const Library&) = delete;

        const LV2_Descriptor* plugin() const
        {
            auto* function = reinterpret_cast<LV2_Descriptor_Function> (symbol ("lv2_descriptor"));
            return function != nullptr ? function (0) : nullptr;
        }

        const LV2UI_Descriptor* editor() const
        {
            auto* function = reinterpret_cast<LV2UI_DescriptorFunction> (symbol ("lv2ui_descriptor"));
            return function != nullptr ? function (0) : nullptr;
        }

    private:
        void* symbol (const char* name) const { return handle != nullptr ? dlsym (handle, name) : nullptr; }

        void* handle;
    };

    struct Urids
    {
        std::map<std::string, LV2_URID> ids;
        LV2_URID_Map map { this, [] (LV2_URID_Map_Handle self, const char* uri)
        {
            auto& known = static_cast<Urids*> (self)->ids;
            return known.emplace (uri, (LV2_URID) known.size() + 1).first->second;
        } };
    };

    // The features hosts give a plug-in's instantiate.
    struct PluginFeatures
    {
        Urids urids;
        int32_t maxBlock = 256;
        const LV2_Options_Option options[2] {
            { LV2_OPTIONS_INSTANCE, 0, urids.map.map (urids.map.handle, LV2_BUF_SIZE__maxBlockLength), sizeof (maxBlock),
              urids.map.map (urids.map.handle, "http://lv2plug.in/ns/ext/atom#Int"), &maxBlock },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr }
        };
        const LV2_Feature mapFeature { LV2_URID__map, &urids.map }, bounded { LV2_BUF_SIZE__boundedBlockLength, nullptr },
                          optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
        const LV2_Feature* all[4] { &mapFeature, &bounded, &optionsFeature, nullptr };
    };

    // The built binary and the same binary copied into another bundle folder, an instance made
    // by the built one, and the features a host gives an editor for it (a window to live in).
    class TwoCopies
    {
    public:
        explicit TwoCopies (const PluginBinary& binary)
            : uri (binary.fileOrIdentifier),
              bundlePath (juce::File (binary.lv2Bundle).getFullPathName() + "/"),
              otherFile (otherBundle.get().getChildFile (lv2Library (binary).getFileName())),
              copied (lv2Library (binary).copyFileTo (otherFile)),
              own (lv2Library (binary)), other (otherFile),
              instance (own.plugin() != nullptr ? own.plugin()->instantiate (own.plugin(), 44100.0, bundlePath.toRawUTF8(), features.all)
                                                : nullptr)
        {
            parent.setSize (400, 300);
        }

        ~TwoCopies()
        {
            if (instance != nullptr)
                own.plugin()->cleanup (instance);
        }

        bool ready() const { return copied && instance != nullptr && other.editor() != nullptr && own.editor() != nullptr; }

        LV2UI_Handle openEditor (const Library& from, LV2UI_Widget& widget)
        {
            const LV2_Feature access { LV2_INSTANCE_ACCESS_URI, instance },
                              parentFeature { LV2_UI__parent, window.peer()->getNativeHandle() };
            const LV2_Feature* editorFeatures[] { &features.mapFeature, &access, &parentFeature, nullptr };
            return from.editor()->instantiate (from.editor(), uri.toRawUTF8(), bundlePath.toRawUTF8(),
                                               [] (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {}, nullptr,
                                               &widget, editorFeatures);
        }

        const juce::String uri, bundlePath;
        const TemporaryFolder otherBundle;
        const juce::File otherFile;
        const bool copied;
        const Library own, other;
        PluginFeatures features;
        const LV2_Handle instance;
        juce::Component parent;
        TestWindow window { parent };
    };
}

TEST (Lv2TwoCopies, AnEditorIsMadeOnlyForAnInstanceOfItsOwnCopy)
{
    BRIVANE_REQUIRE_DISPLAY();
    for (const auto& binary : builtLv2Binaries())
    {
        SCOPED_TRACE (binary.target);
        TwoCopies copies (binary);
        ASSERT_TRUE (copies.ready());

        const auto openEditor = [&] (const Library& from)
        {
            LV2UI_Widget widget = nullptr;
            auto* ui = copies.openEditor (from, widget);
            const bool made = ui != nullptr && widget != nullptr;
            if (ui != nullptr)
            {
                dispatchMessagesFor (100);
                from.editor()->cleanup (ui);
                dispatchPendingMessages();
            }
            return made;
        };

        EXPECT_FALSE (openEditor (copies.other)) << "an editor was made for an instance of another copy of the binary";
        EXPECT_TRUE (openEditor (copies.own));
    }
}

// The refusal's null handle: JUCE's own LV2 hosting goes on calling the editor's functions with
// it, and any host may; each entry point must do nothing, and fail where it has a result.
TEST (Lv2TwoCopies, ARefusedEditorTakesEveryCallOnItsNullHandle)
{
    BRIVANE_REQUIRE_DISPLAY();
    for (const auto& binary : builtLv2Binaries())
    {
        SCOPED_TRACE (binary.target);
        TwoCopies copies (binary);
        ASSERT_TRUE (copies.ready());
        LV2UI_Widget widget = nullptr;
        ASSERT_EQ (copies.openEditor (copies.other, widget), nullptr);
        EXPECT_EQ (widget, nullptr);

        const auto* editor = copies.other.editor();
        float value = 0.5f;
        editor->port_event (nullptr, 0, sizeof (value), 0, &value);

        auto& urids = copies.features.urids;
        const auto scaleFactor = urids.map.map (urids.map.handle, LV2_UI__scaleFactor);
        const auto floatType = urids.map.map (urids.map.handle, "http://lv2plug.in/ns/ext/atom#Float");
        float scale = 2.0f;
        LV2_Options_Option scaleOptions[] { { LV2_OPTIONS_INSTANCE, 0, scaleFactor, sizeof (scale), floatType, &scale },
                                            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
        struct ExtensionCall
        {
            const char* uri;
            const char* what;
            std::function<int (const void*)> call;
            bool fails; // else succeeds
        };
        const ExtensionCall calls[] {
            { LV2_UI__resize, "resize", [] (const void* d) { return static_cast<const LV2UI_Resize*> (d)->ui_resize (nullptr, 640, 480); }, true },
            // Non-zero would tell the host that the editor closed (JUCE's hosting then holds back
            // the plug-in's output for its editors): an editor that does not exist has nothing to do.
            { LV2_UI__idleInterface, "idle", [] (const void* d) { return static_cast<const LV2UI_Idle_Interface*> (d)->idle (nullptr); }, false },
            { LV2_OPTIONS__interface, "options get",
              [&] (const void* d) { return (int) static_cast<const LV2_Options_Interface*> (d)->get (nullptr, scaleOptions); }, true },
            { LV2_OPTIONS__interface, "options set",
              [&] (const void* d) { return (int) static_cast<const LV2_Options_Interface*> (d)->set (nullptr, scaleOptions); }, true },
        };
        for (const auto& c : calls)
        {
            SCOPED_TRACE (c.what);
            const auto* data = editor->extension_data (c.uri);
            ASSERT_NE (data, nullptr);
            const auto result = c.call (data);
            EXPECT_EQ (result != 0, c.fails) << result;
        }

        editor->cleanup (nullptr);
    }
}

// A host that goes on after a failed instantiation (here: no options feature) hands the
// plug-in's own functions a null handle.
TEST (Lv2FailedInstantiation, EveryEntryPointTakesTheNullHandle)
{
    for (const auto& binary : builtLv2Binaries())
    {
        SCOPED_TRACE (binary.target);
        const Library library (lv2Library (binary));
        const auto* plugin = library.plugin();
        ASSERT_NE (plugin, nullptr);
        PluginFeatures features;
        const LV2_Feature* withoutOptions[] { &features.mapFeature, &features.bounded, nullptr };
        const auto bundlePath = juce::File (binary.lv2Bundle).getFullPathName() + "/";
        ASSERT_EQ (plugin->instantiate (plugin, 44100.0, bundlePath.toRawUTF8(), withoutOptions), nullptr);

        float sample = 0.0f;
        plugin->connect_port (nullptr, 0, &sample);
        plugin->activate (nullptr);
        plugin->run (nullptr, 1);
        plugin->deactivate (nullptr);

        const auto* state = static_cast<const LV2_State_Interface*> (plugin->extension_data (LV2_STATE__interface));
        ASSERT_NE (state, nullptr);
        const auto store = [] (LV2_State_Handle, uint32_t, const void*, size_t, uint32_t, uint32_t) { return LV2_STATE_SUCCESS; };
        const auto retrieve = [] (LV2_State_Handle, uint32_t, size_t*, uint32_t*, uint32_t*) -> const void* { return nullptr; };
        EXPECT_NE (state->save (nullptr, store, nullptr, 0, features.all), LV2_STATE_SUCCESS);
        EXPECT_NE (state->restore (nullptr, retrieve, nullptr, 0, features.all), LV2_STATE_SUCCESS);
        // Interfaces that would take the handle too, and need the same care once exported.
        EXPECT_EQ (plugin->extension_data (LV2_WORKER__interface), nullptr);
        EXPECT_EQ (plugin->extension_data (LV2_OPTIONS__interface), nullptr);

        plugin->cleanup (nullptr);
    }
}

namespace
{
    const juce::File buildFolder (BRIVANE_BUILD_DIR);

    // Writes the factory presets into the XDG data folder, as the install command does.
    bool installFactoryPresets()
    {
        for (const auto& writer : buildFolder.getChildFile ("install-presets").findChildFiles (juce::File::findFiles, false))
        {
            const auto program = writer.getFullPathName();
            juce::ChildProcess process;
            if (! process.start (juce::StringArray (&program, 1), 0) || ! process.waitForProcessToFinish (60000)
                || process.getExitCode() != 0)
                return false;
        }
        return true;
    }
}

// The same through JUCE's LV2 hosting, as a user meets it: an install in ~/.lv2, the factory
// presets in the XDG data folder, and a host that also searches the build's LV2 folder. JUCE's
// hosting goes on with the refused editor's null handle (port events, idle, resize and its
// options; never cleanup, which it keeps in a unique_ptr's deleter, not called on null).
// lilv takes the plug-in's binary from the bundle whose binary path sorts first, and the
// editor's from the one whose statement it happened to read into the lower heap address, so
// two identical bundles load one copy or two by the process's past. Here the installed bundle
// sorts first and names its editor's binary the older way (ui:binary, which lilv reads only
// when no bundle uses lv2:binary): the plug-in comes from it and the editor from the build.
TEST (Lv2TwoCopies, JuceHostingWithTwoInstallsOpensAndClosesEachEditor)
{
    BRIVANE_REQUIRE_DISPLAY();
    const ScopedXdgFolders xdg;
    ASSERT_TRUE (installFactoryPresets());

    for (const auto& binary : builtLv2Binaries())
    {
        SCOPED_TRACE (binary.target);
        const juce::File bundle (binary.lv2Bundle);
        const TemporaryFolder home (buildFolder);
        const auto installed = home.get().getChildFile (".lv2").getChildFile (bundle.getFileName());
        ASSERT_TRUE (installed.createDirectory() && bundle.copyDirectoryTo (installed));
        ASSERT_LT (installed.getFullPathName().compare (bundle.getFullPathName()), 0);
        const auto manifest = installed.getChildFile ("manifest.ttl");
        const auto text = manifest.loadFileAsString();
        const juce::String editorBinary ("a ui:X11UI ;\n\tlv2:binary");
        ASSERT_TRUE (text.contains (editorBinary));
        ASSERT_TRUE (manifest.replaceWithText (text.replace (editorBinary, "a ui:X11UI ;\n\tui:binary")));
        const ScopedEnvironmentVariable homeVariable ("HOME", home.get().getFullPathName());

        // It loads ~/.lv2 and the system folders as it starts.
        juce::LV2PluginFormat format;
        format.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, binary.fileOrIdentifier);
        ASSERT_FALSE (found.isEmpty());
        juce::String error;
        auto instance = format.createInstanceFromDescription (*found[0], 44100.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;
        const auto library = lv2Library (binary).getFileName();
        juce::StringArray bothCopies (installed.getChildFile (library).getFullPathName(), bundle.getChildFile (library).getFullPathName());
        auto loaded = loadedCopiesOf (library);
        bothCopies.sort (false);
        loaded.sort (false);
        ASSERT_EQ (loaded.joinIntoString ("\n"), bothCopies.joinIntoString ("\n")) << "the arrangement did not load both copies";

        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            TestWindow window (*editor);
            // Idle calls and the window's own events, before it closes.
            dispatchMessagesFor (300);
        }
        dispatchPendingMessages();
        instance.reset();
        dispatchPendingMessages();
    }
}
