#include "PluginHost.h"

#include <support/GuiTestKit.h>
#include <support/MessageDispatch.h>

#include <gtest/gtest.h>

#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>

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
}

TEST (Lv2TwoCopies, AnEditorIsMadeOnlyForAnInstanceOfItsOwnCopy)
{
    BRIVANE_REQUIRE_DISPLAY();
    for (const auto& binary : builtLv2Binaries())
    {
        SCOPED_TRACE (binary.target);
        const juce::File bundle (binary.lv2Bundle), library = lv2Library (binary);
        ASSERT_TRUE (library.existsAsFile());

        // The other copy: the same binary from another bundle folder.
        const TemporaryFolder otherBundle;
        const auto otherFile = otherBundle.get().getChildFile (library.getFileName());
        ASSERT_TRUE (library.copyFileTo (otherFile));

        Urids urids;
        int32_t maxBlock = 256;
        const LV2_Options_Option options[] {
            { LV2_OPTIONS_INSTANCE, 0, urids.map.map (urids.map.handle, LV2_BUF_SIZE__maxBlockLength), sizeof (maxBlock),
              urids.map.map (urids.map.handle, "http://lv2plug.in/ns/ext/atom#Int"), &maxBlock },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr }
        };
        const LV2_Feature mapFeature { LV2_URID__map, &urids.map }, bounded { LV2_BUF_SIZE__boundedBlockLength, nullptr },
                          optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
        const LV2_Feature* pluginFeatures[] { &mapFeature, &bounded, &optionsFeature, nullptr };

        const Library own (library), other (otherFile);
        ASSERT_NE (own.plugin(), nullptr);
        ASSERT_NE (other.editor(), nullptr);
        const auto bundlePath = bundle.getFullPathName() + "/";
        auto* instance = own.plugin()->instantiate (own.plugin(), 44100.0, bundlePath.toRawUTF8(), pluginFeatures);
        ASSERT_NE (instance, nullptr);

        juce::Component parent;
        parent.setSize (400, 300);
        TestWindow window (parent);
        const LV2_Feature access { LV2_INSTANCE_ACCESS_URI, instance },
                          parentFeature { LV2_UI__parent, window.peer()->getNativeHandle() };
        const LV2_Feature* editorFeatures[] { &mapFeature, &access, &parentFeature, nullptr };

        const auto openEditor = [&] (const Library& from)
        {
            LV2UI_Widget widget = nullptr;
            auto* ui = from.editor()->instantiate (from.editor(), binary.fileOrIdentifier.toRawUTF8(), bundlePath.toRawUTF8(),
                                                   [] (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {}, nullptr,
                                                   &widget, editorFeatures);
            const bool made = ui != nullptr && widget != nullptr;
            if (ui != nullptr)
            {
                dispatchMessagesFor (100);
                from.editor()->cleanup (ui);
                dispatchPendingMessages();
            }
            return made;
        };

        EXPECT_FALSE (openEditor (other)) << "an editor was made for an instance of another copy of the binary";
        EXPECT_TRUE (openEditor (own));
        own.plugin()->cleanup (instance);
    }
}
