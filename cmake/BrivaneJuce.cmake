# One static library holds every JUCE module the project uses; plug-ins, tests and
# benchmarks link it, so JUCE compiles once per build.

# Debian strips JUCE's bundled codecs: link the system ones.
pkg_check_modules(BRIVANE_CODECS REQUIRED IMPORTED_TARGET
    flac vorbis vorbisfile vorbisenc ogg libpng libjpeg zlib)

set(BRIVANE_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")

# VST2 headers: Debian's free fst header behind the names JUCE includes. fst declares
# two structs shorter than the format has them, and the shim declares both in full:
# the speaker arrangement with an open array, which JUCE sizes for 8 entries (its hosting
# code would overrun the heap), and the pin properties without the 48 reserved bytes after
# the short label, into which JUCE's wrapper writes its terminating zero (a host's struct
# has them; the test host's would overflow on the stack).
set(BRIVANE_VST2_SDK_DIR "${BRIVANE_GENERATED_DIR}/vst2sdk")
set(_brivane_vst2_shim [=[
#pragma once
#ifndef FST2VST
 #define FST2VST 1
#endif
#define VstSpeakerArrangement brivane_fstOpenSpeakerArrangement
#define VstPinProperties brivane_fstShortPinProperties
#include <pluginterfaces/fst/fst.h>
#undef VstSpeakerArrangement
#undef VstPinProperties
typedef struct brivane_VstSpeakerArrangement_
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
} VstSpeakerArrangement;
typedef struct brivane_VstPinProperties_
{
    char label[64];
    int flags;
    int arrangementType;
    char shortLabel[8];
    char future[48];
} VstPinProperties;
#ifdef __cplusplus
static_assert (sizeof (VstPinProperties) == 128, "the format's pin properties are 128 bytes");
#endif
]=])
file(CONFIGURE OUTPUT "${BRIVANE_VST2_SDK_DIR}/pluginterfaces/vst2.x/aeffect.h"
     CONTENT "#pragma once\n#include \"brivane_fst_shim.h\"\n" @ONLY)
file(CONFIGURE OUTPUT "${BRIVANE_VST2_SDK_DIR}/pluginterfaces/vst2.x/aeffectx.h"
     CONTENT "#pragma once\n#include \"brivane_fst_shim.h\"\n" @ONLY)
file(CONFIGURE OUTPUT "${BRIVANE_VST2_SDK_DIR}/pluginterfaces/vst2.x/brivane_fst_shim.h"
     CONTENT "${_brivane_vst2_shim}" @ONLY)
juce_set_vst2_sdk_path("${BRIVANE_VST2_SDK_DIR}")

# The VST3 wrapper copies a channel mapping (and its vector) on every process call.
# A corrected copy of the header, first on the VST3 targets' include path, takes a reference.
set(BRIVANE_VST3_FIX_DIR "${BRIVANE_GENERATED_DIR}/vst3fix")
set(_brivane_vst3common "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/juce_VST3Common.h")
file(READ "${_brivane_vst3common}" _brivane_vst3common_text)
string(FIND "${_brivane_vst3common_text}" "const auto mapping = map[busIndex];" _brivane_found)
if(_brivane_found EQUAL -1)
    message(FATAL_ERROR "juce_VST3Common.h has changed: review the allocation fix")
endif()
string(REPLACE "const auto mapping = map[busIndex];" "const auto& mapping = map[busIndex];"
       _brivane_vst3common_text "${_brivane_vst3common_text}")
# The copy's own relative includes must still find JUCE's folder.
string(REPLACE "#include \"juce_" "#include \"${JUCE_MODULES_DIR}/juce_audio_processors/format_types/juce_"
       _brivane_vst3common_text "${_brivane_vst3common_text}")
file(CONFIGURE OUTPUT "${BRIVANE_VST3_FIX_DIR}/juce_audio_processors/format_types/juce_VST3Common.h"
     CONTENT "${_brivane_vst3common_text}")

# A format's wrapper compiled from a corrected copy of Debian's source:
# _brivane_read_wrapper(<source under juce_audio_plugin_client/>) reads the source,
# _brivane_patch_wrapper(<old> <new> <what>) corrects it (stopping the configure when JUCE's
# text has changed), and _brivane_use_wrapper_copy(<format> [<module source>]) writes the copy
# and makes every target of that format compile it in place of the module's source (by default
# juce_audio_plugin_client_<format>.cpp).
set(_brivane_client_dir "${JUCE_MODULES_DIR}/juce_audio_plugin_client")

macro(_brivane_read_juce_source module source)
    set(_brivane_wrapper_source "${module}/${source}")
    file(READ "${JUCE_MODULES_DIR}/${module}/${source}" _brivane_wrapper_text)
endmacro()

macro(_brivane_read_wrapper source)
    _brivane_read_juce_source(juce_audio_plugin_client "${source}")
endmacro()

function(_brivane_patch_wrapper old new what)
    string(FIND "${_brivane_wrapper_text}" "${old}" _found)
    if(_found EQUAL -1)
        message(FATAL_ERROR "${_brivane_wrapper_source} has changed (${what}): review the wrapper fixes in cmake/BrivaneJuce.cmake")
    endif()
    string(REPLACE "${old}" "${new}" _patched "${_brivane_wrapper_text}")
    set(_brivane_wrapper_text "${_patched}" PARENT_SCOPE)
endfunction()

function(_brivane_use_wrapper_copy format)
    set(_module_source "juce_audio_plugin_client_${format}.cpp")
    if(ARGC GREATER 1)
        set(_module_source "${ARGV1}")
    endif()
    get_filename_component(_name "${_brivane_wrapper_source}" NAME)
    string(TOLOWER "${format}" _lower)
    set(_dir "${BRIVANE_GENERATED_DIR}/${_lower}wrapper")
    file(CONFIGURE OUTPUT "${_dir}/${_name}" CONTENT "${_brivane_wrapper_text}")
    file(CONFIGURE OUTPUT "${_dir}/juce_audio_plugin_client_${format}.cpp" CONTENT "#include \"${_dir}/${_name}\"\n")

    _brivane_replace_module_source(juce_audio_plugin_client_${format} "${_brivane_client_dir}/${_module_source}"
                                   "${_dir}/juce_audio_plugin_client_${format}.cpp")
endfunction()

# Makes every target that uses a JUCE module compile `copy` in place of the module's `source`.
function(_brivane_replace_module_source module source copy)
    get_target_property(_sources ${module} INTERFACE_SOURCES)
    list(FIND _sources "${source}" _index)
    if(_index EQUAL -1)
        message(FATAL_ERROR "${module} no longer lists ${source}: review cmake/BrivaneJuce.cmake")
    endif()
    list(REMOVE_AT _sources ${_index})
    list(APPEND _sources "${copy}")
    set_target_properties(${module} PROPERTIES INTERFACE_SOURCES "${_sources}")
endfunction()

# Writes a module's unity source, read and corrected in _brivane_wrapper_text, into `copy_dir`
# and makes every target compile it in place of the module's. Its relative includes still find
# the module's folder; those of corrected copies in `copy_dir` stay as they are.
function(_brivane_use_module_copy module copy_dir)
    set(_dir "${JUCE_MODULES_DIR}/${module}")
    string(REPLACE "#include \"" "#include \"${_dir}/" _text "${_brivane_wrapper_text}")
    string(REPLACE "#include \"${_dir}/${copy_dir}/" "#include \"${copy_dir}/" _text "${_text}")
    file(CONFIGURE OUTPUT "${copy_dir}/${module}.cpp" CONTENT "${_text}")
    _brivane_replace_module_source(${module} "${_dir}/${module}.cpp" "${copy_dir}/${module}.cpp")
endfunction()

# JUCE's plug-in message thread on Linux, which runs JUCE's messages while no host drives them
# (no editor open), looked for a message every millisecond: a thousand wake-ups a second in
# each binary with nothing to do. A corrected copy of its header sleeps until a message, an X
# event or a stop arrives; every wrapper below includes the copy in place of the module's.
set(BRIVANE_MESSAGE_THREAD_HEADER "${BRIVANE_GENERATED_DIR}/messagethread/juce_LinuxMessageThread.h")
_brivane_read_wrapper("utility/juce_LinuxMessageThread.h")
_brivane_patch_wrapper([=[
#if JUCE_LINUX || JUCE_BSD

namespace juce
{
]=] [=[
#if JUCE_LINUX || JUCE_BSD

#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace juce
{
]=] "includes")
_brivane_patch_wrapper([=[
class MessageThread : public Thread
{
public:
    MessageThread() : Thread ("JUCE Plugin Message Thread")
    {
        start();
    }

    ~MessageThread() override
    {
        MessageManager::getInstance()->stopDispatchLoop();
        stop();
    }
]=] [=[
class MessageThread : public Thread,
                      private Thread::Listener
{
public:
    MessageThread() : Thread ("JUCE Plugin Message Thread")
    {
        // Brivane: a pipe of the thread's own wakes its wait when it is asked to stop.
        if (pipe2 (wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
            wakePipe[0] = wakePipe[1] = -1;

        addListener (this);
        start();
    }

    ~MessageThread() override
    {
        MessageManager::getInstance()->stopDispatchLoop();
        stop();

        removeListener (this);
        for (const auto fd : wakePipe)
            if (fd >= 0)
                close (fd);
    }
]=] "construction")
_brivane_patch_wrapper([=[
            if (! dispatchNextMessageOnSystemQueue (true))
                Thread::sleep (1);
]=] [=[
            if (! dispatchNextMessageOnSystemQueue (true))
                waitForEvents();
]=] "message loop")
_brivane_patch_wrapper([=[
private:
    WaitableEvent threadInitialised;
]=] [=[
private:
    // Brivane: sleeps in poll() on what JUCE's run loop watches (its message queue, the X
    // connection) and on the thread's own wake-up pipe. The run loop's lock is not held
    // meanwhile: the run loop's own wait holds it, which would keep other threads from
    // registering a descriptor. The wait is bounded for what no descriptor shows: one
    // registered while the thread sleeps, X events another thread read into Xlib's queue.
    void waitForEvents()
    {
        if (wakePipe[0] < 0)
        {
            Thread::sleep (1);
            return;
        }

        if (dispatchQueuedXEvents())
            return;

        std::vector<pollfd> fds;
        for (const auto fd : LinuxEventLoopInternal::getRegisteredFds())
            fds.push_back ({ fd, POLLIN, 0 });
        fds.push_back ({ wakePipe[0], POLLIN, 0 });

        poll (fds.data(), (nfds_t) fds.size(), maxWaitMs);

        char drained[64];
        while (read (wakePipe[0], drained, sizeof (drained)) > 0) {}
    }

    // Xlib reads the events that have come in whenever it reads the connection (for a reply
    // to a request): events left in its queue no longer make the descriptor readable, and
    // the run loop runs the connection's callback only when it is. Only the queue is looked
    // at, without reading or flushing the connection.
    bool dispatchQueuedXEvents()
    {
        auto* windowSystem = XWindowSystem::getInstanceWithoutCreating();
        if (windowSystem == nullptr || ! windowSystem->isX11Available() || windowSystem->getDisplay() == nullptr)
            return false;

        auto* display = windowSystem->getDisplay();
        auto* x11 = X11Symbols::getInstance();
        {
            XWindowSystemUtilities::ScopedXLock xLock;
            if (x11->xEventsQueued (display, QueuedAlready) <= 0)
                return false;
        }
        LinuxEventLoopInternal::invokeEventLoopCallbackForFd (x11->xConnectionNumber (display));
        return true;
    }

    void exitSignalSent() override
    {
        if (wakePipe[1] >= 0)
        {
            const char wake = 0;
            [[maybe_unused]] const auto written = write (wakePipe[1], &wake, 1);
        }
    }

    static constexpr int maxWaitMs = 500;
    int wakePipe[2] { -1, -1 };
    WaitableEvent threadInitialised;
]=] "waiting")
file(CONFIGURE OUTPUT "${BRIVANE_MESSAGE_THREAD_HEADER}" CONTENT "${_brivane_wrapper_text}")

# The VST3 wrapper:
# - its private-data trailer (bypass state at the end of a chunk) carries its own size,
#   which the wrapper trusted: a damaged project chunk made it read far outside the chunk
#   and crash the host. A trailer whose size does not fit inside the chunk is ignored and
#   the chunk is handed to the processor as it stands.
#   The trailer's value tree is read for its bypass flag alone, within its bytes (below).
# - its program list names the one program with the processor's name for it, which is
#   empty in our processors; validators require a name, so it becomes "Default".
_brivane_read_wrapper("VST3/juce_VST3_Wrapper.cpp")
_brivane_patch_wrapper([=[
                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);

                if (privateDataSize > 0)
                    setJucePrivateStateInformation (buffer + size, static_cast<int> (privateDataSize));

                size -= sizeof (uint64);
]=] [=[
                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);

                // Brivane: the trailer's size comes from the chunk; one that does not fit
                // inside it (a damaged chunk) is ignored, and the chunk is handed on as it is.
                const auto trailerOverhead = (uint64) jucePrivDataIdentifierSize + 2 * sizeof (uint64);
                if (size >= trailerOverhead && privateDataSize <= size - trailerOverhead)
                {
                    size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);

                    if (privateDataSize > 0)
                        setJucePrivateStateInformation (buffer + size, static_cast<int> (privateDataSize));

                    size -= sizeof (uint64);
                }
]=] "private-data trailer")

_brivane_patch_wrapper([=[
    void setJucePrivateStateInformation (const void* data, int sizeInBytes)
    {
        if (pluginInstance->getBypassParameter() == nullptr)
        {
            if (comPluginInstance->getBypassParameter() != nullptr)
            {
                auto privateData = ValueTree::readFromData (data, static_cast<size_t> (sizeInBytes));
                setBypassed (static_cast<bool> (privateData.getProperty ("Bypass", var (false))));
            }
        }
    }
]=] [=[
    // Brivane: the trailer is a value tree in JUCE's binary form, whose reader recursed once
    // per level and trusted every count it read: a trailer of a few bytes announcing billions
    // of properties, children or array elements held the host for minutes or asked for
    // gigabytes, and one nested deep ended it. The trailer carries only the bypass flag, so
    // only the tree's own properties are read, each within the bytes there, and its children
    // never are. The flag as the tree's reader would give it (false when there is none); no
    // value when the trailer is damaged.
    static std::optional<bool> brivaneReadBypassFlag (const void* data, size_t size)
    {
        const auto* p = static_cast<const uint8*> (data);
        const auto* const end = p + size;
        const auto left = [&] { return (size_t) (end - p); };

        // Up to its zero byte, which must be there.
        const auto readString = [&] (const char*& text, size_t& length)
        {
            const auto* zero = static_cast<const uint8*> (std::memchr (p, 0, left()));

            if (zero == nullptr)
                return false;

            text = reinterpret_cast<const char*> (p);
            length = (size_t) (zero - p);
            p = zero + 1;
            return true;
        };

        // A size byte (sign, number of bytes), then up to four bytes, little-endian.
        const auto readCompressedInt = [&] (int& value)
        {
            if (left() == 0)
                return false;

            const auto sizeByte = *p++;
            const auto numBytes = (size_t) (sizeByte & 0x7f);

            if (numBytes > 4 || numBytes > left())
                return false;

            char bytes[4] = {};
            std::memcpy (bytes, p, numBytes);
            p += numBytes;
            const auto magnitude = (int) ByteOrder::littleEndianInt (bytes);
            value = (sizeByte & 0x80) != 0 ? -magnitude : magnitude;
            return true;
        };

        const char* text = nullptr;
        size_t length = 0;
        int numProperties = 0;

        // A property takes three bytes at least: a name of one character, its zero, a size.
        if (! readString (text, length) || length == 0 || ! readCompressedInt (numProperties)
            || numProperties < 0 || (size_t) numProperties > left() / 3)
            return {};

        bool bypass = false;

        for (int i = 0; i < numProperties; ++i)
        {
            int numBytes = 0;

            if (! readString (text, length) || length == 0 || ! readCompressedInt (numBytes))
                return {};

            var value;

            if (numBytes > 0)
            {
                if ((size_t) numBytes > left())
                    return {};

                const auto marker = *p++;
                const auto rest = (size_t) numBytes - 1;
                const auto fixed = [&] (size_t bytes) { return bytes <= left(); };

                switch (marker)
                {
                    case 1: // int
                        if (! fixed (4))
                            return {};
                        value = (int) ByteOrder::littleEndianInt (p);
                        p += 4;
                        break;

                    case 6: // int64
                    case 4: // double
                    {
                        if (! fixed (8))
                            return {};
                        const auto bits = ByteOrder::littleEndianInt64 (p);
                        double number = 0;
                        std::memcpy (&number, &bits, sizeof (number));
                        value = marker == 6 ? var ((int64) bits) : var (number);
                        p += 8;
                        break;
                    }

                    case 2: value = true;  break;
                    case 3: value = false; break;

                    case 5: // string
                        if (! CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (p), (int) rest))
                            return {};
                        value = String::fromUTF8 (reinterpret_cast<const char*> (p), (int) rest);
                        p += rest;
                        break;

                    case 7: // an array: its elements carry no size of their own
                        return {};

                    default: // binary, undefined, unknown: reads as false
                        p += rest;
                        break;
                }
            }

            if (length == 6 && std::memcmp (text, "Bypass", 6) == 0)
                bypass = static_cast<bool> (value);
        }

        return bypass;
    }

    void setJucePrivateStateInformation (const void* data, int sizeInBytes)
    {
        if (pluginInstance->getBypassParameter() == nullptr)
        {
            if (comPluginInstance->getBypassParameter() != nullptr)
            {
                // Brivane: a damaged trailer is ignored; the rest of the state still loads.
                if (const auto bypass = brivaneReadBypassFlag (data, static_cast<size_t> (sizeInBytes)))
                    setBypassed (*bypass);
            }
        }
    }
]=] "private-data trailer read within its bytes")

_brivane_patch_wrapper([=[
            toString128 (name, audioProcessor->getProgramName ((int) programIndex));
            return kResultTrue;
]=] [=[
            // Brivane: a program list names its programs; an unnamed one is "Default".
            const auto programName = audioProcessor->getProgramName ((int) programIndex);
            toString128 (name, programName.isNotEmpty() ? programName : String ("Default"));
            return kResultTrue;
]=] "program name")

_brivane_patch_wrapper([=[#include "../utility/juce_LinuxMessageThread.h"]=]
                       "#include \"${BRIVANE_MESSAGE_THREAD_HEADER}\"" "message thread")
# The corrected message thread's header includes the run loop's (which has no include guard).
_brivane_patch_wrapper([=[
 #include "juce_events/native/juce_linux_EventLoopInternal.h"
]=] "\n" "run loop header")

# The copy's own relative includes must still find JUCE's folder.
string(REPLACE "#include \"../utility/" "#include \"${_brivane_client_dir}/utility/"
       _brivane_wrapper_text "${_brivane_wrapper_text}")
_brivane_use_wrapper_copy(VST3)

# The LV2 wrapper: its editor's window tells an embedding host its size through the window's
# size hints as well as through the host's resize feature. A host built on suil's X11 wrapper
# takes its window's natural size from the base-size hint, else from the size the editor
# opened at, for good (and its minimum from the minimum-size hint, else from the last resize
# request). JUCE's window carries no such hints (setting its bounds replaces them with its
# position and size), so a host window opened at a large size never shrank with the editor.
# The wrapper marks its window for the corrected X11 windowing below, which keeps the hints at
# every write of the window's bounds.
_brivane_read_wrapper("LV2/juce_LV2_Client.cpp")
_brivane_patch_wrapper([=[
        setSize (bounds.getWidth(), bounds.getHeight());
        repaint();
    }
]=] [=[
        setSize (bounds.getWidth(), bounds.getHeight());
        setSizeHints (bounds);
        repaint();
    }

    // Brivane: the editor's size as the window's base and minimum size, and as its maximum
    // when the editor is not resizable. JUCE's X11 windowing (its corrected copy) writes them
    // with every write of the bounds of a window whose component is so marked; written now at
    // the editor's size, and synchronised, as the host reads them through its own connection.
    void setSizeHints (Rectangle<int> bounds)
    {
       #if JUCE_LINUX || JUCE_BSD
        getProperties().set ("brivaneEditorSizeHints", editor->isResizable() ? 1 : 2);

        auto* peer = getPeer();
        if (peer == nullptr)
            return;

        const auto scale = peer->getPlatformScaleFactor();
        const auto physical = (peer->getBounds().withSize (bounds.getWidth(), bounds.getHeight()).toDouble() * scale).toNearestInt();
        auto* windowSystem = XWindowSystem::getInstance();
        windowSystem->setBounds ((::Window) peer->getNativeHandle(), physical, peer->isFullScreen());

        XWindowSystemUtilities::ScopedXLock xLock;
        X11Symbols::getInstance()->xSync (windowSystem->getDisplay(), False);
       #else
        ignoreUnused (bounds);
       #endif
    }
]=] "editor size hints")
# - the wrapper sets the bypass parameter from the host's enabled port in every block, and so
#   told the parameter's listeners, the host among them, of a bypass change in every block
#   though nothing changed: a host writing automation recorded bypass all the time, and the
#   audio thread took the parameter's listener lock each block, waiting whenever an editor
#   attached or detached its bypass control. It also undid, at the next block, the plug-in's
#   own bypass wherever else it came from (its editor, the host's parameter, a restored
#   state). The parameter now follows the port only when the port changes.
_brivane_patch_wrapper([=[
                if (auto* param = processor->getBypassParameter())
                {
                    param->setValueNotifyingHost (isEnabled ? 0.0f : 1.0f);
]=] [=[
                if (auto* param = processor->getBypassParameter())
                {
                    if (isEnabled != brivaneWasEnabled)
                    {
                        brivaneWasEnabled = isEnabled;
                        if (const auto bypassed = isEnabled ? 0.0f : 1.0f; param->getValue() != bypassed)
                            param->setValueNotifyingHost (bypassed);
                    }
]=] "bypass from the enabled port")
_brivane_patch_wrapper([=[
    std::atomic<bool> shouldSendStateChange { false };
]=] [=[
    std::atomic<bool> shouldSendStateChange { false };
    bool brivaneWasEnabled = true; // Brivane: the enabled port at the last block (its default is on)
]=] "enabled port at the last block")
# - a host that finds two bundles of one URI (an older install beside a newer one) may keep
#   the plug-in of one and load the editor from the other's binary, and hand that copy an
#   instance made by the other copy. Built on it, the editor mixed two copies of JUCE: it drew
#   nothing, and left threads of the editor's copy running after that copy was unloaded. The
#   editor's copy now refuses an instance it did not make (the host shows no editor), before
#   it starts anything of its own.
_brivane_patch_wrapper([=[
LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{]=] [=[
// Brivane: whether the object at `instance` was made by this copy of the binary, told by the
// module that holds its virtual table.
static bool brivaneMadeByThisBinary (const void* instance)
{
    Dl_info here {}, there {};
    return instance != nullptr
        && dladdr (reinterpret_cast<const void*> (&brivaneMadeByThisBinary), &here) != 0
        && dladdr (*static_cast<const void* const*> (instance), &there) != 0
        && here.dli_fbase == there.dli_fbase;
}

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{]=] "own instances only, definition")
_brivane_patch_wrapper([=[
            const LV2_Feature* const* features) -> LV2UI_Handle
        {
           #if JUCE_LINUX || JUCE_BSD
            SharedResourcePointer<HostDrivenEventLoop> messageThread;
           #endif
]=] [=[
            const LV2_Feature* const* features) -> LV2UI_Handle
        {
            if (! brivaneMadeByThisBinary (findMatchingFeatureData<LV2PluginInstance*> (features, LV2_INSTANCE_ACCESS_URI)))
                return nullptr;

           #if JUCE_LINUX || JUCE_BSD
            SharedResourcePointer<HostDrivenEventLoop> messageThread;
           #endif
]=] "own instances only, check")
# - a host may go on with a null handle: JUCE's own LV2 hosting calls the editor's resize,
#   port-event and idle functions with the null handle the refusal above returns (two installs
#   of one URI), and a host that calls on after a failed instantiation hands the plug-in's
#   functions a null handle too. Each entry point, of the editor and of the plug-in, does
#   nothing with a null handle, and reports failure where its interface has a result.
_brivane_patch_wrapper([=[
        [] (LV2UI_Handle ui)
        {
           #if JUCE_LINUX || JUCE_BSD
            SharedResourcePointer<HostDrivenEventLoop> messageThread;
           #endif

            JUCE_AUTORELEASEPOOL
            {
                delete static_cast<LV2UIInstance*> (ui);
            }
        },
        [] (LV2UI_Handle ui, uint32_t portIndex, uint32_t bufferSize, uint32_t format, const void* buffer)
        {
            JUCE_ASSERT_MESSAGE_THREAD
            static_cast<LV2UIInstance*> (ui)->portEvent (portIndex, bufferSize, format, buffer);
        },
]=] [=[
        // Brivane: a host may call on with the null handle of an editor that was refused
        // (JUCE's own hosting does); nothing of this copy starts for it.
        [] (LV2UI_Handle ui)
        {
            if (ui == nullptr)
                return;

           #if JUCE_LINUX || JUCE_BSD
            SharedResourcePointer<HostDrivenEventLoop> messageThread;
           #endif

            JUCE_AUTORELEASEPOOL
            {
                delete static_cast<LV2UIInstance*> (ui);
            }
        },
        [] (LV2UI_Handle ui, uint32_t portIndex, uint32_t bufferSize, uint32_t format, const void* buffer)
        {
            JUCE_ASSERT_MESSAGE_THREAD
            if (ui != nullptr)
                static_cast<LV2UIInstance*> (ui)->portEvent (portIndex, bufferSize, format, buffer);
        },
]=] "editor's null handle: cleanup, port event")
_brivane_patch_wrapper([=[
                JUCE_ASSERT_MESSAGE_THREAD
                return static_cast<LV2UIInstance*> (handle)->resize (width, height);
            } };

            static LV2UI_Idle_Interface idle { [] (LV2UI_Handle handle)
            {
                static_cast<LV2UIInstance*> (handle)->idleCallback();
                return 0;
            } };

            static LV2_Options_Interface options
            {
                [] (LV2_Handle handle, LV2_Options_Option* optionsIn)
                {
                    return static_cast<LV2UIInstance*> (handle)->getOptions (optionsIn);
                },
                [] (LV2_Handle handle, const LV2_Options_Option* optionsIn)
                {
                    return static_cast<LV2UIInstance*> (handle)->setOptions (optionsIn);
                }
            };
]=] [=[
                JUCE_ASSERT_MESSAGE_THREAD
                // Brivane: a refused editor's null handle (see cleanup); non-zero is a failure.
                if (handle == nullptr)
                    return 1;

                return static_cast<LV2UIInstance*> (handle)->resize (width, height);
            } };

            // Non-zero would tell the host that the editor closed: JUCE's hosting then stops
            // handing the plug-in's output to its editors, and the host's queue grows on its
            // audio thread for as long as the window stays open. An editor that does not
            // exist has nothing to do, which is what zero says.
            static LV2UI_Idle_Interface idle { [] (LV2UI_Handle handle)
            {
                if (handle != nullptr)
                    static_cast<LV2UIInstance*> (handle)->idleCallback();
                return 0;
            } };

            static LV2_Options_Interface options
            {
                [] (LV2_Handle handle, LV2_Options_Option* optionsIn) -> uint32_t
                {
                    if (handle == nullptr)
                        return LV2_OPTIONS_ERR_UNKNOWN;

                    return static_cast<LV2UIInstance*> (handle)->getOptions (optionsIn);
                },
                [] (LV2_Handle handle, const LV2_Options_Option* optionsIn) -> uint32_t
                {
                    if (handle == nullptr)
                        return LV2_OPTIONS_ERR_UNKNOWN;

                    return static_cast<LV2UIInstance*> (handle)->setOptions (optionsIn);
                }
            };
]=] "editor's null handle: resize, idle, options")
_brivane_patch_wrapper([=[
        [] (LV2_Handle instance, uint32_t port, void* data)
        {
            static_cast<LV2PluginInstance*> (instance)->connect (port, data);
        },
        [] (LV2_Handle instance) { static_cast<LV2PluginInstance*> (instance)->activate(); },
        [] (LV2_Handle instance, uint32_t sampleCount)
        {
            static_cast<LV2PluginInstance*> (instance)->run (sampleCount);
        },
        [] (LV2_Handle instance) { static_cast<LV2PluginInstance*> (instance)->deactivate(); },
]=] [=[
        // Brivane: a host may call on with the null handle of a failed instantiation.
        [] (LV2_Handle instance, uint32_t port, void* data)
        {
            if (instance != nullptr)
                static_cast<LV2PluginInstance*> (instance)->connect (port, data);
        },
        [] (LV2_Handle instance)
        {
            if (instance != nullptr)
                static_cast<LV2PluginInstance*> (instance)->activate();
        },
        [] (LV2_Handle instance, uint32_t sampleCount)
        {
            if (instance != nullptr)
                static_cast<LV2PluginInstance*> (instance)->run (sampleCount);
        },
        [] (LV2_Handle instance)
        {
            if (instance != nullptr)
                static_cast<LV2PluginInstance*> (instance)->deactivate();
        },
]=] "plug-in's null handle: ports, activation, run")
_brivane_patch_wrapper([=[
                    return static_cast<LV2PluginInstance*> (instance)->store (store, handle, flags, features);
]=] [=[
                    if (instance == nullptr)
                        return LV2_STATE_ERR_UNKNOWN;

                    return static_cast<LV2PluginInstance*> (instance)->store (store, handle, flags, features);
]=] "plug-in's null handle: state store")
_brivane_patch_wrapper([=[
                    return static_cast<LV2PluginInstance*> (instance)->retrieve (retrieve, handle, flags, features);
]=] [=[
                    if (instance == nullptr)
                        return LV2_STATE_ERR_UNKNOWN;

                    return static_cast<LV2PluginInstance*> (instance)->retrieve (retrieve, handle, flags, features);
]=] "plug-in's null handle: state retrieve")
# - a state string in JUCE's base64 form starts with its byte count, which sized the block
#   before a character was read: a damaged count (negative, beyond an int) threw out of the
#   allocation through the host's C code and ended the host; a large one asked for gigabytes.
#   A count the characters after it cannot hold is refused.
_brivane_patch_wrapper([=[
        String text (static_cast<const char*> (data), (size_t) size);
        MemoryBlock block;
        block.fromBase64Encoding (text);
]=] [=[
        String text (static_cast<const char*> (data), (size_t) size);

        // Brivane: four characters carry three bytes.
        const auto dot = text.indexOfChar ('.');
        const auto count = text.substring (0, dot);
        if (dot <= 0 || dot > 10 || ! count.containsOnly ("0123456789")
            || count.getLargeIntValue() > (int64) (text.length() - dot - 1) * 3 / 4 + 3)
            return LV2_STATE_ERR_UNKNOWN;

        MemoryBlock block;
        block.fromBase64Encoding (text);
]=] "state string's byte count")
string(REPLACE "#include <fstream>" "#include <fstream>\n#include <dlfcn.h>" _brivane_wrapper_text "${_brivane_wrapper_text}")
_brivane_patch_wrapper([=[#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>]=]
                       "#include \"${BRIVANE_MESSAGE_THREAD_HEADER}\"" "message thread")
_brivane_use_wrapper_copy(LV2)

# The VST2 wrapper: only the message thread changes.
_brivane_read_wrapper("VST/juce_VST_Wrapper.cpp")
_brivane_patch_wrapper([=[#include "../utility/juce_LinuxMessageThread.h"]=]
                       "#include \"${BRIVANE_MESSAGE_THREAD_HEADER}\"" "message thread")
string(REPLACE "#include \"../utility/" "#include \"${_brivane_client_dir}/utility/"
       _brivane_wrapper_text "${_brivane_wrapper_text}")
_brivane_use_wrapper_copy(VST juce_audio_plugin_client_VST2.cpp)

# JUCE's windows on Linux ran their vertical-blank timer at the display's rate for as long as
# they were open, whether or not anything waited to be painted: a hundred wake-ups a second of
# JUCE's timer thread and of the message thread for an editor nobody touches, in the plug-in
# and in the host alike. A corrected copy of the module's Linux windowing runs that timer only
# while it has work: repaints or paints in flight, vertical-blank listeners, or (once a second)
# a back buffer that idles out after three seconds, as before. The module's unity source is
# copied to include it.
set(_brivane_gui_copy_dir "${BRIVANE_GENERATED_DIR}/guibasics")

_brivane_read_juce_source(juce_gui_basics "native/juce_linux_Windowing.cpp")
_brivane_patch_wrapper([=[
    void repaint (const Rectangle<int>& area) override
    {
        if (repainter != nullptr)
            repainter->repaint (area.getIntersection (bounds.withZeroOrigin()));
    }

    void performAnyPendingRepaintsNow() override
    {
        if (repainter != nullptr)
            repainter->performAnyPendingRepaintsNow();
    }
]=] [=[
    void repaint (const Rectangle<int>& area) override
    {
        if (repainter != nullptr)
        {
            repainter->repaint (area.getIntersection (bounds.withZeroOrigin()));
            startVBlankTimer();
        }
    }

    void performAnyPendingRepaintsNow() override
    {
        if (repainter != nullptr)
        {
            repainter->performAnyPendingRepaintsNow();
            // The blit's completion is collected on a later tick.
            startVBlankTimer();
        }
    }

    // Runs the vertical-blank timer at the display's rate until it finds nothing to do.
    void startVBlankTimer()
    {
        if (vBlankManager.getTimerInterval() != vBlankIntervalMs)
            vBlankManager.startTimer (vBlankIntervalMs);
    }
]=] "repaints start the timer")
_brivane_patch_wrapper([=[
        void repaint (Rectangle<int> area)
        {
            regionsNeedingRepaint.add (area * peer.currentScaleFactor);
        }
]=] [=[
        void repaint (Rectangle<int> area)
        {
            regionsNeedingRepaint.add (area * peer.currentScaleFactor);
        }

        enum class Pending { nothing, imageOnly, work };

        Pending pending() const
        {
            if (! regionsNeedingRepaint.isEmpty()
                || XWindowSystem::getInstance()->getNumPaintsPendingForWindow (peer.windowH) > 0)
                return Pending::work;

            return image.isNull() ? Pending::nothing : Pending::imageOnly;
        }
]=] "what the repaint manager waits for")
_brivane_patch_wrapper([=[
        if (repainter != nullptr)
            repainter->dispatchDeferredRepaints();
    }
]=] [=[
        if (repainter != nullptr)
            repainter->dispatchDeferredRepaints();

        if (! vBlankListeners.isEmpty())
            return;

        const auto pending = repainter != nullptr ? repainter->pending() : LinuxRepaintManager::Pending::nothing;

        if (pending == LinuxRepaintManager::Pending::nothing)
            vBlankManager.stopTimer();
        else if (pending == LinuxRepaintManager::Pending::imageOnly
                 && vBlankManager.getTimerInterval() != imageReleaseCheckMs)
            vBlankManager.startTimer (imageReleaseCheckMs);
    }
]=] "an idle timer stops")
_brivane_patch_wrapper([=[
            if (vBlankManager.getTimerInterval() != frequencyToUse)
                vBlankManager.startTimerHz (frequencyToUse);
]=] [=[
            vBlankIntervalMs = jmax (1, 1000 / frequencyToUse);
            startVBlankTimer();
]=] "the display's rate")
_brivane_patch_wrapper([=[
    LinuxVBlankManager vBlankManager { [this]() { onVBlank(); } };
]=] [=[
    LinuxVBlankManager vBlankManager { [this]() { onVBlank(); } };
    int vBlankIntervalMs = 10;
    static constexpr int imageReleaseCheckMs = 1000;
]=] "the timer's intervals")
_brivane_patch_wrapper([=[
bool LinuxComponentPeer::isActiveApplication = false;
]=] [=[
bool LinuxComponentPeer::isActiveApplication = false;

// A vertical-blank listener added through a VBlankAttachment wakes its window's timer.
void juce_startVBlankTimerForListener (ComponentPeer& peer)
{
    if (auto* linuxPeer = dynamic_cast<LinuxComponentPeer*> (&peer))
        linuxPeer->startVBlankTimer();
}
]=] "listeners wake the timer")
file(CONFIGURE OUTPUT "${_brivane_gui_copy_dir}/juce_linux_Windowing.cpp" CONTENT "${_brivane_wrapper_text}")

_brivane_read_juce_source(juce_gui_basics "windows/juce_VBlankAttachement.cpp")
_brivane_patch_wrapper([=[
VBlankAttachment::VBlankAttachment (Component* c, std::function<void()> callbackIn)
]=] [=[
void juce_startVBlankTimerForListener (ComponentPeer&);

VBlankAttachment::VBlankAttachment (Component* c, std::function<void()> callbackIn)
]=] "listeners wake the timer, declaration")
_brivane_patch_wrapper([=[
            peer->addVBlankListener (this);
]=] [=[
            peer->addVBlankListener (this);
            juce_startVBlankTimerForListener (*peer);
]=] "listeners wake the timer, call")
file(CONFIGURE OUTPUT "${_brivane_gui_copy_dir}/juce_VBlankAttachement.cpp" CONTENT "${_brivane_wrapper_text}")

# A tooltip window looked for the component under the pointer every 123 ms for as long as it
# existed, and, as a listener to every mouse event, had the desktop ask the X server where the
# pointer was every 100 ms: twenty wake-ups a second of the timer and message threads for an
# editor the pointer is nowhere near. Both looks only find work while the pointer is over one of
# JUCE's windows (a fake move reaches only a component under the pointer; a tip shows only for
# one), so corrected copies let them rest at a look that finds the pointer over none and no tip
# up. A mouse event in any JUCE window reaches both (the window hears every mouse event, the
# desktop's listener list is read for it) and starts them again.
_brivane_read_juce_source(juce_gui_basics "windows/juce_TooltipWindow.cpp")
_brivane_patch_wrapper([=[
void TooltipWindow::mouseEnter (const MouseEvent& e)
{
    if (e.eventComponent == this)
        hideTip();
}
]=] [=[
void TooltipWindow::mouseEnter (const MouseEvent& e)
{
    if (e.eventComponent == this)
        hideTip();

    // Brivane: the pointer is over a JUCE window again.
    if (! isTimerRunning() && Desktop::getInstance().getMainMouseSource().canHover())
        startTimer (123);
}
]=] "tooltip look wakes")
_brivane_patch_wrapper([=[
        toFront (false);
        manuallyShownTip = shownManually == ShownManually::yes ? tip : String();
        dismissalMouseEventOccurred = false;
]=] [=[
        toFront (false);
        manuallyShownTip = shownManually == ShownManually::yes ? tip : String();
        dismissalMouseEventOccurred = false;

        // Brivane: a tip up is looked after until it goes, wherever the pointer is.
        if (! isTimerRunning())
            startTimer (123);
]=] "tooltip look runs while a tip is up")
_brivane_patch_wrapper([=[
            if (newTip.isNotEmpty()
                && newTip != tipShowing
                && now > lastCompChangeTime + (uint32) millisecondsBeforeTipAppears)
            {
                showTip();
            }
        }
    }
}
]=] [=[
            if (newTip.isNotEmpty()
                && newTip != tipShowing
                && now > lastCompChangeTime + (uint32) millisecondsBeforeTipAppears)
            {
                showTip();
            }
        }
    }

    // Brivane: the pointer over none of JUCE's windows and no tip up: nothing to look for.
    if (newComp == nullptr && ! isVisible() && manuallyShownTip.isEmpty())
        stopTimer();
}
]=] "tooltip look rests")
file(CONFIGURE OUTPUT "${_brivane_gui_copy_dir}/juce_TooltipWindow.cpp" CONTENT "${_brivane_wrapper_text}")

_brivane_read_juce_source(juce_gui_basics "desktop/juce_Desktop.cpp")
_brivane_patch_wrapper([=[
void Desktop::timerCallback()
{
    if (lastFakeMouseMove != getMousePositionFloat())
        sendMouseMove();
}
]=] [=[
void Desktop::timerCallback()
{
    const auto pos = getMousePositionFloat();

    if (lastFakeMouseMove != pos)
        sendMouseMove();
    else if (findComponentAt (pos.roundToInt()) == nullptr)
        stopTimer(); // Brivane: the pointer rests over none of JUCE's windows
}
]=] "pointer look rests")
file(CONFIGURE OUTPUT "${_brivane_gui_copy_dir}/juce_Desktop.cpp" CONTENT "${_brivane_wrapper_text}")

# JUCE's X11 windowing wrote a window's size hints with its position and size alone at every
# write of its bounds: at an editor's first paint, and whenever a back buffer is made anew after
# three seconds without painting. An LV2 editor's window says its size to the host that embeds
# it as its base and minimum size (above); the host lost them within seconds of opening. A
# window whose component the LV2 wrapper marked keeps them at every write, at the size written.
_brivane_read_juce_source(juce_gui_basics "native/x11/juce_linux_XWindowSystem.cpp")
_brivane_patch_wrapper([=[
void XWindowSystem::setBounds (::Window windowH, Rectangle<int> newBounds, bool isFullScreen) const
{
]=] [=[
// Brivane: the size hints of a window that says its size to the host embedding it (an LV2
// editor's, marked by the wrapper): its size as base and minimum size, and as its maximum as
// well where the editor is not resizable.
static void brivaneKeepEditorSizeHints (ComponentPeer& peer, XSizeHints& hints)
{
    const auto kept = (int) peer.getComponent().getProperties().getWithDefault ("brivaneEditorSizeHints", 0);

    if (kept == 0)
        return;

    hints.flags |= PMinSize | PBaseSize;
    hints.min_width = hints.base_width = hints.width;
    hints.min_height = hints.base_height = hints.height;

    if (kept == 2)
    {
        hints.flags |= PMaxSize;
        hints.max_width = hints.width;
        hints.max_height = hints.height;
    }
}

void XWindowSystem::setBounds (::Window windowH, Rectangle<int> newBounds, bool isFullScreen) const
{
]=] "editor size hints kept")
_brivane_patch_wrapper([=[
            hints->height = newBounds.getHeight();
            X11Symbols::getInstance()->xSetWMNormalHints (display, windowH, hints.get());
]=] [=[
            hints->height = newBounds.getHeight();
            brivaneKeepEditorSizeHints (*peer, *hints);
            X11Symbols::getInstance()->xSetWMNormalHints (display, windowH, hints.get());
]=] "editor size hints written with the bounds")
file(CONFIGURE OUTPUT "${_brivane_gui_copy_dir}/juce_linux_XWindowSystem.cpp" CONTENT "${_brivane_wrapper_text}")

_brivane_read_juce_source(juce_gui_basics "juce_gui_basics.cpp")
_brivane_patch_wrapper([=[#include "native/juce_linux_Windowing.cpp"]=]
                       "#include \"${_brivane_gui_copy_dir}/juce_linux_Windowing.cpp\"" "windowing copy")
_brivane_patch_wrapper([=[#include "native/x11/juce_linux_XWindowSystem.cpp"]=]
                       "#include \"${_brivane_gui_copy_dir}/juce_linux_XWindowSystem.cpp\"" "X11 window system copy")
_brivane_patch_wrapper([=[#include "windows/juce_VBlankAttachement.cpp"]=]
                       "#include \"${_brivane_gui_copy_dir}/juce_VBlankAttachement.cpp\"" "vertical-blank copy")
_brivane_patch_wrapper([=[#include "windows/juce_TooltipWindow.cpp"]=]
                       "#include \"${_brivane_gui_copy_dir}/juce_TooltipWindow.cpp\"" "tooltip window copy")
_brivane_patch_wrapper([=[#include "desktop/juce_Desktop.cpp"]=]
                       "#include \"${_brivane_gui_copy_dir}/juce_Desktop.cpp\"" "desktop copy")
_brivane_use_module_copy(juce_gui_basics "${_brivane_gui_copy_dir}")

# JUCE's timer thread woke four to five times for each timer message: after posting one it slept
# until the message had run and then again until the next timer fell due, the message's own
# wake-up call cut that second sleep short, and its millisecond count, truncated, often left a
# timer one millisecond short of due after a full wait. A corrected copy of the module's timers
# sleeps once per message: it posts and sleeps straight on to the next timer due (the timers it
# posted for count from their period again, as the message will set them), waits for the last
# message only when the next one falls due before it has run, and counts time to the
# microsecond. It also no longer looks every 100 ms between timers. Timers fall due when they
# did before.
set(_brivane_events_copy_dir "${BRIVANE_GENERATED_DIR}/events")

_brivane_read_juce_source(juce_events "timers/juce_Timer.cpp")
_brivane_patch_wrapper([=[
    void run() override
    {
        auto lastTime = Time::getMillisecondCounter();
        ReferenceCountedObjectPtr<CallTimersMessage> messageToSend (new CallTimersMessage());

        while (! threadShouldExit())
        {
            auto now = Time::getMillisecondCounter();
            auto elapsed = (int) (now >= lastTime ? (now - lastTime)
                                                  : (std::numeric_limits<uint32>::max() - (lastTime - now)));
            lastTime = now;

            auto timeUntilFirstTimer = getTimeUntilFirstTimer (elapsed);

            if (timeUntilFirstTimer <= 0)
            {
                if (callbackArrived.wait (0))
                {
                    // already a message in flight - do nothing..
                }
                else
                {
                    messageToSend->post();

                    if (! callbackArrived.wait (300))
                    {
                        // Sometimes our message can get discarded by the OS (e.g. when running as an RTAS
                        // when the app has a modal loop), so this is how long to wait before assuming the
                        // message has been lost and trying again.
                        messageToSend->post();
                    }

                    continue;
                }
            }
]=] [=[
    void run() override
    {
        auto lastTime = Time::getMillisecondCounterHiRes();
        double carriedMs = 0.0;
        bool messageInFlight = false;
        ReferenceCountedObjectPtr<CallTimersMessage> messageToSend (new CallTimersMessage());

        while (! threadShouldExit())
        {
            // Brivane: whole milliseconds carry their remainder, so a full wait counts in full.
            const auto now = Time::getMillisecondCounterHiRes();
            const auto exact = jmax (0.0, now - lastTime) + carriedMs;
            const auto elapsed = (int) exact;
            carriedMs = exact - (double) elapsed;
            lastTime = now;

            auto timeUntilFirstTimer = getTimeUntilFirstTimer (elapsed);

            if (timeUntilFirstTimer <= 0)
            {
                if (messageInFlight && ! callbackArrived.wait (0))
                {
                    // The last message has not run yet: wait for it. Sometimes a message gets
                    // discarded by the OS (e.g. in a host's modal loop), so after this long it is
                    // taken as lost and posted again.
                    if (callbackArrived.wait (300))
                        messageInFlight = false;
                    else
                        messageToSend->post();

                    continue;
                }

                // Brivane: post and sleep on to the next timer due; the message sets the timers
                // it calls to their period, counted from here.
                callbackArrived.reset();
                messageInFlight = true;
                messageToSend->post();
                timeUntilFirstTimer = getTimeUntilFirstTimerAfterCall();
            }
]=] "one sleep per message")
_brivane_patch_wrapper([=[
            // don't wait for too long because running this loop also helps keep the
            // Time::getApproximateMillisecondTimer value stay up-to-date
            wait (jlimit (1, 100, timeUntilFirstTimer));
]=] [=[
            // Brivane: sleeps until the first timer falls due (a second with none); a timer
            // added or brought forward wakes it. This loop reads the high-resolution clock,
            // so looking every 100 ms kept nothing fresh: JUCE's approximate millisecond
            // counter moves on where the timers are called.
            wait (jmax (1, timeUntilFirstTimer));
]=] "sleeps until the first timer")
_brivane_patch_wrapper([=[
            auto* timer = first.timer;
            first.countdownMs = timer->timerPeriodMs;
            shuffleTimerBackInQueue (0);
            notify();
]=] [=[
            auto* timer = first.timer;
            first.countdownMs = timer->timerPeriodMs;
            shuffleTimerBackInQueue (0);
]=] "no wake-up for a timer called")
_brivane_patch_wrapper([=[
            // avoid getting stuck in a loop if a timer callback repeatedly takes too long
            if (Time::getMillisecondCounter() > timeout)
                break;
]=] [=[
            // avoid getting stuck in a loop if a timer callback repeatedly takes too long
            if (Time::getMillisecondCounter() > timeout)
            {
                // Brivane: the thread counted on these timers being called: it looks again.
                notify();
                break;
            }
]=] "timers left due")
_brivane_patch_wrapper([=[
    void handleAsyncUpdate() override
]=] [=[
    // The time until the first timer once the message just posted has run: the timers due
    // count from their period again.
    int getTimeUntilFirstTimerAfterCall()
    {
        const LockType::ScopedLockType sl (lock);

        if (timers.empty())
            return 1000;

        auto first = std::numeric_limits<int>::max();

        for (auto& t : timers)
            first = jmin (first, t.countdownMs > 0 ? t.countdownMs : t.timer->timerPeriodMs);

        return first;
    }

    void handleAsyncUpdate() override
]=] "time after a call")
file(CONFIGURE OUTPUT "${_brivane_events_copy_dir}/juce_Timer.cpp" CONTENT "${_brivane_wrapper_text}")

_brivane_read_juce_source(juce_events "juce_events.cpp")
_brivane_patch_wrapper([=[#include "timers/juce_Timer.cpp"]=]
                       "#include \"${_brivane_events_copy_dir}/juce_Timer.cpp\"" "timers copy")
_brivane_use_module_copy(juce_events "${_brivane_events_copy_dir}")

# JUCE's plug-in hosting, which the host tests and the benchmarks load the built binaries
# through, polled while nothing happened: its LV2 worker thread looked for work every
# millisecond, with or without a plug-in that uses it (a thousand wake-ups a second in every
# process hosting an LV2), and its VST3 parameter dispatcher ran at 60 Hz for good, whether or
# not a plug-in had changed a value. Hosts a user runs wait instead: a corrected copy of the
# two formats makes the worker sleep until work is scheduled or it is told to exit (a
# semaphore post, which the audio thread may make), and makes the dispatcher slow down while
# nothing arrives, as JUCE's parameter state does, and tick at 60 Hz again as soon as values
# do. The plug-ins contain the hosting code but never run it.
set(_brivane_processors_dir "${JUCE_MODULES_DIR}/juce_audio_processors")
set(_brivane_processors_copy_dir "${BRIVANE_GENERATED_DIR}/audioprocessors")

# A format's corrected source, beside the copy of the module's unity source that includes it;
# its relative includes still find the format's folder.
function(_brivane_write_format_copy name)
    string(REPLACE "#include \"juce_" "#include \"${_brivane_processors_dir}/format_types/juce_"
           _text "${_brivane_wrapper_text}")
    file(CONFIGURE OUTPUT "${_brivane_processors_copy_dir}/${name}" CONTENT "${_text}")
endfunction()

_brivane_read_juce_source(juce_audio_processors "format_types/juce_LV2PluginFormat.cpp")
_brivane_patch_wrapper([=[
#include <thread>
]=] [=[
#include <thread>
#include <semaphore.h>
]=] "semaphore header")
_brivane_patch_wrapper([=[
    ~SharedThreadedWorker() noexcept override
    {
        shouldExit = true;
        thread.join();
    }

    LV2_Worker_Status schedule (WorkSubmitter submitter,
                                uint32_t size,
                                const void* data)
    {
        return registry.ifContains (submitter.handle, [&]
        {
            return incoming.push (submitter, size, data);
        });
    }
]=] [=[
    ~SharedThreadedWorker() noexcept override
    {
        shouldExit = true;
        sem_post (&wake.semaphore);
        thread.join();
    }

    LV2_Worker_Status schedule (WorkSubmitter submitter,
                                uint32_t size,
                                const void* data)
    {
        const auto status = registry.ifContains (submitter.handle, [&]
        {
            return incoming.push (submitter, size, data);
        });

        // Brivane: the worker sleeps until work arrives. A post neither locks nor allocates.
        sem_post (&wake.semaphore);
        return status;
    }
]=] "worker wake-up")
_brivane_patch_wrapper([=[
    std::vector<char> message = std::vector<char> (queueSize);
    std::thread thread { [this]
]=] [=[
    std::vector<char> message = std::vector<char> (queueSize);

    struct Wake
    {
        Wake()  { sem_init (&semaphore, 0, 0); }
        ~Wake() { sem_destroy (&semaphore); }
        sem_t semaphore;
    };

    Wake wake;
    std::thread thread { [this]
]=] "worker semaphore")
_brivane_patch_wrapper([=[
            if (! buffer.empty() && submitter.isValid())
                submitter.doWork (Realtime::yes, (uint32_t) buffer.size(), buffer.data());
            else
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
]=] [=[
            if (! buffer.empty() && submitter.isValid())
                submitter.doWork (Realtime::yes, (uint32_t) buffer.size(), buffer.data());
            else
                while (sem_wait (&wake.semaphore) != 0 && errno == EINTR) {}
]=] "worker waits")
_brivane_write_format_copy(juce_LV2PluginFormat.cpp)

_brivane_read_juce_source(juce_audio_processors "format_types/juce_VST3PluginFormat.cpp")
_brivane_patch_wrapper([=[
    void flush()
    {
        cache.ifSet ([this] (Steinberg::int32 index, float value)
        {
            controller->setParamNormalized (cache.getParamID (index), value);
        });
    }

private:
    void timerCallback() override
    {
        flush();
    }
]=] [=[
    void flush()
    {
        cache.ifSet ([this] (Steinberg::int32 index, float value)
        {
            flushed = true;
            controller->setParamNormalized (cache.getParamID (index), value);
        });
    }

private:
    void timerCallback() override
    {
        flushed = false;
        flush();

        // Brivane: 60 Hz while values arrive; slower by a tick at each idle tick, to 4 Hz.
        const auto next = flushed ? 1000 / 60 : jmin (250, getTimerInterval() + 1000 / 60);
        if (next != getTimerInterval())
            startTimer (next);
    }

    bool flushed = false;
]=] "dispatcher slows down")
_brivane_write_format_copy(juce_VST3PluginFormat.cpp)

_brivane_read_juce_source(juce_audio_processors "juce_audio_processors.cpp")
_brivane_patch_wrapper([=[#include "format_types/juce_LV2PluginFormat.cpp"]=]
                       "#include \"${_brivane_processors_copy_dir}/juce_LV2PluginFormat.cpp\"" "LV2 hosting copy")
_brivane_patch_wrapper([=[#include "format_types/juce_VST3PluginFormat.cpp"]=]
                       "#include \"${_brivane_processors_copy_dir}/juce_VST3PluginFormat.cpp\"" "VST3 hosting copy")
_brivane_use_module_copy(juce_audio_processors "${_brivane_processors_copy_dir}")

# JUCE's XML parser took time in the square of a document's size for three kinds of content a
# file from outside may hold, and the host waits while a state, preset or settings file loads:
# - an attribute value of many pieces (entities such as "&lt;" and the runs of text between
#   them): each piece was appended to the value's String, which grows to just the size it
#   needs and finds its end by walking itself, so every piece copied the whole value. A
#   value is now gathered in a stream and becomes the String once. Character entities
#   (the five predefined ones and "&#...;" references) are decoded in place, in the text too,
#   exactly as before; they no longer cost a String each.
# - text with '&' and no ';' after it: each such '&' looked for a ';' through the rest of
#   the input. The first search that finds none is the last; every later '&' reads as
#   itself, as it did.
# - many distinct tag or attribute names: every name goes through JUCE's global string pool,
#   which kept its strings in one sorted array, so each new name moved every name after it.
#   The global pool now finds its strings through a hash index of their bytes.
# - a construct left open in a deep document (an end tag without '>', a comment or a
#   processing instruction without its end): each enclosing level searched the rest of the
#   input again for the end. A search that found none is not made again from a later point
#   of the same text.
# It also read each nested element, and each entity inside another, by recursion, with no limit:
# text decided how deep the stack went. The copy counts every level and stops past 256, the
# document then giving no tree; and while our outside-file reader asks it to, it refuses a
# document type (entities are defined only there).
# Two more faults on such input: a processing instruction followed by text in an element
# ("<r><?x?>a</r>") made the parser read that text again for ever (the text is now read
# from past the instruction and what follows it up to the text, dropped as they are before
# an element), and a hexadecimal reference cut off by the end of the input ("&#x" at the
# end) stepped over the terminator and read on past the text. The grammar stays the one
# JUCE's writer and every stored file use; every document that Debian's JUCE reads parses
# to what it parses to there.
set(_brivane_core_copy_dir "${BRIVANE_GENERATED_DIR}/core")

_brivane_read_juce_source(juce_core "xml/juce_XmlDocument.cpp")
_brivane_patch_wrapper([=[
void XmlDocument::readQuotedString (String& result)
{
    auto quote = readNextChar();

    while (! outOfData)
    {
        auto c = readNextChar();

        if (c == quote)
            break;

        --input;

        if (c == '&')
        {
            readEntity (result);
        }
        else
        {
            auto start = input;

            for (;;)
            {
                auto character = *input;

                if (character == quote)
                {
                    result.appendCharPointer (start, input);
                    ++input;
                    return;
                }

                if (character == '&')
                {
                    result.appendCharPointer (start, input);
                    break;
                }
]=] [=[
// Brivane: the five predefined entities and the character references that readEntity reads
// without complaint, decoded as it decodes them (0: nothing to add), input moved past them;
// false, input unmoved, for anything else, which readEntity still reads.
static bool brivaneDecodeCharacterEntity (String::CharPointerType& input, juce_wchar& decoded) noexcept
{
    auto p = input + 1;

    const auto predefined = [&] (const char* name, int length, char character)
    {
        if (p.compareIgnoreCaseUpTo (CharPointer_ASCII (name), length) != 0)
            return false;

        decoded = character;
        input = p + length;
        return true;
    };

    if (predefined ("amp;", 4, '&') || predefined ("quot;", 5, '"') || predefined ("apos;", 5, '\'')
         || predefined ("lt;", 3, '<') || predefined ("gt;", 3, '>'))
        return true;

    if (*p != '#')
        return false;

    ++p;
    int64_t charCode = 0;

    if (*p == 'x' || *p == 'X')
    {
        ++p;

        for (int numChars = 0; *p != ';'; ++p)
        {
            const auto hexValue = CharacterFunctions::getHexDigitValue (*p);

            if (hexValue < 0 || ++numChars > 8)
                return false;

            charCode = (charCode << 4) | hexValue;
        }
    }
    else if (*p >= '0' && *p <= '9')
    {
        for (int numChars = 0; *p != ';'; ++p)
        {
            if (*p == 0 || ++numChars > 12)
                return false;

            charCode = charCode * 10 + ((int) *p - '0');
        }
    }
    else
    {
        return false;
    }

    decoded = (juce_wchar) charCode;
    input = p + 1;
    return true;
}

void XmlDocument::readQuotedString (String& result)
{
    // Brivane: a value of more than one piece is gathered here and becomes the String once.
    MemoryOutputStream pieces ((size_t) 0);

    const auto takePieces = [&]
    {
        if (pieces.getDataSize() > 0)
            result += pieces.toUTF8();
    };

    const auto addRun = [&] (String::CharPointerType start, String::CharPointerType end)
    {
        pieces.write (start.getAddress(), (size_t) (end.getAddress() - start.getAddress()));
    };

    auto quote = readNextChar();

    while (! outOfData)
    {
        auto c = readNextChar();

        if (c == quote)
            break;

        --input;

        if (c == '&')
        {
            juce_wchar decoded = 0;

            if (brivaneDecodeCharacterEntity (input, decoded))
            {
                if (decoded != 0)
                    pieces.appendUTF8Char (decoded);
            }
            else
            {
                // The bytes the String held, as appending it to the value took them.
                String entity;
                readEntity (entity);
                pieces.write (entity.toRawUTF8(), strlen (entity.toRawUTF8()));
            }
        }
        else
        {
            auto start = input;

            for (;;)
            {
                auto character = *input;

                if (character == quote)
                {
                    if (pieces.getDataSize() == 0)
                        result.appendCharPointer (start, input);
                    else
                        addRun (start, input);

                    ++input;
                    takePieces();
                    return;
                }

                if (character == '&')
                {
                    addRun (start, input);
                    break;
                }
]=] "attribute values gathered once")
_brivane_patch_wrapper([=[
                    setLastError ("unmatched quotes", false);
                    outOfData = true;
                    break;
                }

                ++input;
            }
        }
    }
}
]=] [=[
                    setLastError ("unmatched quotes", false);
                    outOfData = true;
                    break;
                }

                ++input;
            }
        }
    }

    takePieces();
}
]=] "attribute value taken at its end")
_brivane_patch_wrapper([=[
std::unique_ptr<XmlElement> XmlDocument::parseDocumentElement (String::CharPointerType textToParse,
]=] [=[
// Brivane: a search for the end of a construct that reaches the end of the text finds none
// from any later point of that text either. JUCE's parser searched again at each enclosing
// level for an end tag, comment or instruction left open; a failed search is remembered
// for each terminator, from where it started to the end of the text, and one that starts
// inside that stretch is not made again. Cleared for each document, and kept aside while
// the text of an entity (another buffer) is read. Kept by the thread, as XmlDocument's
// members are declared in JUCE's header.
enum BrivaneTerminator { brivaneTagEnd, brivaneCommentEnd, brivaneInstructionEnd, brivaneSemicolon, brivaneNumTerminators };

struct BrivaneFailedSearches
{
    const char* from[brivaneNumTerminators] = {};
    const char* end[brivaneNumTerminators] = {};
};

static thread_local BrivaneFailedSearches brivaneFailedSearches;

// Brivane: the bytes read by searches that found no end, for the tests (through a function:
// a thread-local variable read from another unit reads as null to the sanitizers).
static thread_local int64 brivaneXmlFailedSearchBytes = 0;

int64 brivaneXmlFailedSearchBytesSince (bool reset)
{
    const auto bytes = brivaneXmlFailedSearchBytes;
    if (reset)
        brivaneXmlFailedSearchBytes = 0;
    return bytes;
}

template <typename Terminator>
static int brivaneIndexOf (String::CharPointerType input, Terminator terminator, BrivaneTerminator kind)
{
    auto& failed = brivaneFailedSearches;
    const auto* start = input.getAddress();

    if (failed.from[kind] != nullptr && failed.from[kind] <= start && start <= failed.end[kind])
        return -1;

    const auto index = input.indexOf (terminator);

    if (index < 0)
    {
        failed.from[kind] = start;
        failed.end[kind] = start + strlen (start);
        brivaneXmlFailedSearchBytes += failed.end[kind] - start;
    }

    return index;
}

std::unique_ptr<XmlElement> XmlDocument::parseDocumentElement (String::CharPointerType textToParse,
]=] "searches remembered")
_brivane_patch_wrapper([=[
    input = textToParse;
    errorOccurred = false;
]=] [=[
    input = textToParse;
    brivaneFailedSearches = {};
    errorOccurred = false;
]=] "searches forgotten for each document")
_brivane_patch_wrapper([=[auto closeComment = input.indexOf (CharPointer_ASCII ("-->"));]=]
                       [=[auto closeComment = brivaneIndexOf (input, CharPointer_ASCII ("-->"), brivaneCommentEnd);]=] "comment ends, between elements and in text")
_brivane_patch_wrapper([=[auto closeBracket = input.indexOf (CharPointer_ASCII ("?>"));]=]
                       [=[auto closeBracket = brivaneIndexOf (input, CharPointer_ASCII ("?>"), brivaneInstructionEnd);]=] "instruction end")
_brivane_patch_wrapper([=[auto closeTag = input.indexOf ((juce_wchar) '>');]=]
                       [=[auto closeTag = brivaneIndexOf (input, (juce_wchar) '>', brivaneTagEnd);]=] "end tag end")
_brivane_patch_wrapper([=[auto closingSemiColon = input.indexOf ((juce_wchar) ';');]=]
                       [=[auto closingSemiColon = brivaneIndexOf (input, (juce_wchar) ';', brivaneSemicolon);]=] "entity end")
_brivane_patch_wrapper([=[
                        input = entity.getCharPointer();
                        outOfData = false;

                        while (auto* n = readNextElement (true))
                            childAppender.append (n);

                        input = oldInput;
                        outOfData = oldOutOfData;
]=] [=[
                        const auto oldFailedSearches = brivaneFailedSearches;
                        brivaneFailedSearches = {};
                        input = entity.getCharPointer();
                        outOfData = false;

                        while (auto* n = readNextElement (true))
                            childAppender.append (n);

                        input = oldInput;
                        outOfData = oldOutOfData;
                        brivaneFailedSearches = oldFailedSearches;
]=] "searches of an entity's text kept apart")
_brivane_patch_wrapper([=[
            input = preWhitespaceInput; // roll back to include the leading whitespace
            MemoryOutputStream textElementContent;
            bool contentShouldBeUsed = ! ignoreEmptyTextElements;
]=] [=[
            input = preWhitespaceInput; // roll back to include the leading whitespace
            MemoryOutputStream textElementContent;
            bool contentShouldBeUsed = ! ignoreEmptyTextElements;
            bool brivaneNoSemicolonAhead = false;
]=] "text flag")
_brivane_patch_wrapper([=[
            input = preWhitespaceInput; // roll back to include the leading whitespace
]=] [=[
            // Brivane: rolled back to a processing instruction, the text stopped at once and
            // this branch came back to it for ever. The text is then read from where the
            // skipping stopped; what was skipped is dropped, as it is before an element.
            if (*preWhitespaceInput != '<' || preWhitespaceInput[1] != '?')
                input = preWhitespaceInput; // roll back to include the leading whitespace
]=] "instruction before text")
_brivane_patch_wrapper([=[
                if (c == '&')
                {
                    String entity;
                    readEntity (entity);
]=] [=[
                if (c == '&')
                {
                    // Brivane: a character entity goes straight into the text, the bytes and
                    // the test for white space as they were through its String.
                    juce_wchar decoded = 0;

                    if (brivaneDecodeCharacterEntity (input, decoded))
                    {
                        if (decoded != 0)
                        {
                            char encoded[8] = {};
                            CharPointer_UTF8 (encoded).write (decoded);
                            textElementContent.write (encoded, CharPointer_UTF8::getBytesRequiredFor (CharPointer_UTF8 (encoded)));
                            contentShouldBeUsed = contentShouldBeUsed || ! CharPointer_UTF8 (encoded).isWhitespace();
                        }

                        continue;
                    }

                    // Brivane: readEntity found no ';' in the rest of the input: any '&' but a
                    // character reference reads as itself, as it did, without looking again.
                    if (brivaneNoSemicolonAhead && input[1] != '#')
                    {
                        ++input;
                        textElementContent << '&';
                        contentShouldBeUsed = true;
                        continue;
                    }

                    const auto wasOutOfData = outOfData;
                    String entity;
                    readEntity (entity);
                    brivaneNoSemicolonAhead = brivaneNoSemicolonAhead || (outOfData && ! wasOutOfData);
]=] "text entities")
_brivane_patch_wrapper([=[
                charCode = (charCode << 4) | hexValue;
                ++input;
            }

            ++input;
        }
]=] [=[
                charCode = (charCode << 4) | hexValue;
                ++input;
            }

            // Brivane: not over the terminator of a reference cut off by the end.
            if (! input.isEmpty())
                ++input;
        }
]=] "reference at the end")
_brivane_patch_wrapper([=[
std::unique_ptr<XmlElement> XmlDocument::parseDocumentElement (String::CharPointerType textToParse,
]=] [=[
// Brivane: the parser reads each nested element, and each entity inside another, by recursion,
// so the text decided how deep the stack went: a quote where no value can start ("<x\"") ends
// that tag and reads on, and everything after it nests. Every level counts here, whatever the
// text looks like; past the limit the parser stops and the document gives no tree. Kept by the
// thread, as the searches are.
static constexpr int brivaneMaxNestingDepth = 256;

struct BrivaneNesting
{
    int depth = 0;
    bool tooDeep = false;
};

static thread_local BrivaneNesting brivaneNesting;

// One level deeper while it lives; not within when that is past the limit.
struct BrivaneLevel
{
    BrivaneLevel() noexcept : within (++brivaneNesting.depth <= brivaneMaxNestingDepth)
    {
        brivaneNesting.tooDeep = brivaneNesting.tooDeep || ! within;
    }

    ~BrivaneLevel() { --brivaneNesting.depth; }

    BrivaneLevel (const BrivaneLevel&) = delete;
    BrivaneLevel& operator= (const BrivaneLevel&) = delete;

    const bool within;
};

int brivaneXmlNestingLimit() noexcept
{
    return brivaneMaxNestingDepth;
}

// Brivane: a document type defines entities, which expand by recursion and may refer to each
// other; documents from outside never need one. While set on a thread, a document that has
// one gives no tree. Returns the setting it replaces.
static thread_local bool brivaneRefuseDocumentTypes = false;

bool brivaneXmlRefuseDocumentTypes (bool refuse) noexcept
{
    const auto previous = brivaneRefuseDocumentTypes;
    brivaneRefuseDocumentTypes = refuse;
    return previous;
}

std::unique_ptr<XmlElement> XmlDocument::parseDocumentElement (String::CharPointerType textToParse,
]=] "nesting counted")
_brivane_patch_wrapper([=[
    brivaneFailedSearches = {};
    errorOccurred = false;
]=] [=[
    brivaneFailedSearches = {};
    brivaneNesting = {};
    errorOccurred = false;
]=] "nesting counted from the top for each document")
_brivane_patch_wrapper([=[
        if (! errorOccurred)
            return result;
]=] [=[
        // Brivane: whatever the parser read after it stopped (an error that lets it carry on
        // clears errorOccurred), nothing of a document nested too deep.
        if (! errorOccurred && ! brivaneNesting.tooDeep)
            return result;
]=] "nothing of a document nested too deep")
_brivane_patch_wrapper([=[
    if (CharacterFunctions::compareUpTo (input, CharPointer_ASCII ("<!DOCTYPE"), 9) == 0)
    {
        input += 9;
]=] [=[
    if (CharacterFunctions::compareUpTo (input, CharPointer_ASCII ("<!DOCTYPE"), 9) == 0)
    {
        if (brivaneRefuseDocumentTypes)
            return false;

        input += 9;
]=] "document types refused")
_brivane_patch_wrapper([=[
XmlElement* XmlDocument::readNextElement (const bool alsoParseSubElements)
{
    XmlElement* node = nullptr;
    skipNextWhiteSpace();
]=] [=[
XmlElement* XmlDocument::readNextElement (const bool alsoParseSubElements)
{
    // Brivane: each element one level deeper than the one whose children are read; past the
    // limit, and once it has been passed, nothing more is read.
    const BrivaneLevel level;

    if (brivaneNesting.tooDeep)
    {
        setLastError ("elements nested too deep", false);
        outOfData = true;
        return nullptr;
    }

    XmlElement* node = nullptr;
    skipNextWhiteSpace();
]=] "elements counted")
_brivane_patch_wrapper([=[
String XmlDocument::expandExternalEntity (const String& entity)
{
]=] [=[
String XmlDocument::expandExternalEntity (const String& entity)
{
    // Brivane: an entity inside another one level deeper, as an element inside another is.
    const BrivaneLevel level;

    if (brivaneNesting.tooDeep)
    {
        setLastError ("entities nested too deep", false);
        outOfData = true;
        return {};
    }

]=] "entities counted")
file(CONFIGURE OUTPUT "${_brivane_core_copy_dir}/juce_XmlDocument.cpp" CONTENT "${_brivane_wrapper_text}")

_brivane_read_juce_source(juce_core "text/juce_StringPool.cpp")
_brivane_patch_wrapper([=[
namespace juce
{

static const int minNumberOfStringsForGarbageCollection = 300;
]=] [=[
#include <string_view>
#include <unordered_map>

namespace juce
{

static const int minNumberOfStringsForGarbageCollection = 300;
]=] "includes")
_brivane_patch_wrapper([=[
    strings.insert (start, newString);
    return strings.getReference (start);
}
]=] [=[
    strings.insert (start, newString);
    return strings.getReference (start);
}

// Brivane: the global pool's strings by their bytes, to their place in its array, which
// keeps them in the order they came. Made before the pool, so it goes after it: a host that
// unloads the plug-in gets both back.
static std::unordered_map<std::string_view, int>& brivaneGlobalPoolIndex()
{
    static std::unordered_map<std::string_view, int> index;
    return index;
}

static void brivaneIndexGlobalPool (const Array<String>& strings)
{
    auto& index = brivaneGlobalPoolIndex();
    index.clear();

    for (int i = 0; i < strings.size(); ++i)
        index.emplace (std::string_view (strings.getReference (i).toRawUTF8()), i);
}

// Brivane: a String holds text in JUCE's own form of UTF-8, which bytes from elsewhere may
// not be in: those are looked for again in that form before they are added.
template <typename NewStringType>
static String brivaneAddGlobalPooledString (Array<String>& strings, const NewStringType& newString, std::string_view bytes)
{
    auto& index = brivaneGlobalPoolIndex();

    if (const auto found = index.find (bytes); found != index.end())
        return strings.getReference (found->second);

    const String added (newString);
    const std::string_view stored (added.toRawUTF8());

    if (const auto found = index.find (stored); found != index.end())
        return strings.getReference (found->second);

    strings.add (added);
    index.emplace (stored, strings.size() - 1);
    return added;
}

template <typename NewStringType>
static String brivaneAddPooledString (StringPool& pool, Array<String>& strings, const NewStringType& newString, std::string_view bytes)
{
    if (&pool == &StringPool::getGlobalPool())
        return brivaneAddGlobalPooledString (strings, newString, bytes);

    return addPooledString (strings, newString);
}
]=] "global pool index")
_brivane_patch_wrapper([=[
    return addPooledString (strings, CharPointer_UTF8 (newString));
]=] [=[
    return brivaneAddPooledString (*this, strings, CharPointer_UTF8 (newString), std::string_view (newString));
]=] "pooled text")
_brivane_patch_wrapper([=[
    return addPooledString (strings, StartEndString (start, end));
]=] [=[
    return brivaneAddPooledString (*this, strings, StartEndString (start, end),
                                   std::string_view (start.getAddress(), (size_t) (end.getAddress() - start.getAddress())));
]=] "pooled range")
_brivane_patch_wrapper([=[
    return addPooledString (strings, newString.text);
]=] [=[
    return brivaneAddPooledString (*this, strings, newString.text, std::string_view (newString.text.getAddress()));
]=] "pooled reference")
_brivane_patch_wrapper([=[
    garbageCollectIfNeeded();
    return addPooledString (strings, newString);
}
]=] [=[
    garbageCollectIfNeeded();
    return brivaneAddPooledString (*this, strings, newString, std::string_view (newString.toRawUTF8()));
}
]=] "pooled string")
_brivane_patch_wrapper([=[
    const ScopedLock sl (lock);

    for (int i = strings.size(); --i >= 0;)
        if (strings.getReference(i).getReferenceCount() == 1)
            strings.remove (i);
]=] [=[
    const ScopedLock sl (lock);

    if (this == &getGlobalPool())
    {
        // Brivane: the strings nothing else holds go in one pass, and the index follows.
        Array<String> kept;

        for (auto& s : strings)
            if (s.getReferenceCount() != 1)
                kept.add (s);

        strings.swapWith (kept);
        kept.clear();
        brivaneIndexGlobalPool (strings);
        lastGarbageCollectionTime = Time::getApproximateMillisecondCounter();
        return;
    }

    for (int i = strings.size(); --i >= 0;)
        if (strings.getReference(i).getReferenceCount() == 1)
            strings.remove (i);
]=] "global pool collected")
_brivane_patch_wrapper([=[
    static StringPool pool;
    return pool;
]=] [=[
    brivaneGlobalPoolIndex();
    static StringPool pool;
    return pool;
]=] "global pool index made first")
file(CONFIGURE OUTPUT "${_brivane_core_copy_dir}/juce_StringPool.cpp" CONTENT "${_brivane_wrapper_text}")

# JUCE's writer passed a single-line format on as "no new-line characters" (a null pointer)
# with indentation -1, but wrote an element that follows a text node at indentation 0, as
# the indented form does: that element's own children, and an attribute past the wrap
# length, then streamed the null pointer, and the process ended ("<a>t<b><c/></b></a>").
# JUCE's properties-file loader, and ours, turn every value held as an element into such
# text, so one damaged settings file ended the host at each load. In single-line form the
# element after text is now written at -1 too; every tree JUCE wrote without ending is
# written with the same bytes.
# In the indented form, attributes past the wrap length go on lines of their own, lined up
# under the first one: each such line repeated the tag's length in spaces, and a long tag with
# many attributes (kept from a file or state from outside and written back into a preset or
# the settings) came out in the square of its size, gigabytes from a file of one megabyte. A
# tag longer than the wrap length now lines them up as if it were that long.
_brivane_read_juce_source(juce_core "xml/juce_XmlElement.cpp")
_brivane_patch_wrapper([=[
                    child->writeElementAsText (outputStream,
                                               lastWasTextNode ? 0 : (indentationLevel + (indentationLevel >= 0 ? 2 : 0)), lineWrapLength,
                                               newLineChars);
]=] [=[
                    // Brivane: after text, at 0 only where lines are indented at all.
                    const auto afterText = newLineChars == nullptr ? -1 : 0;
                    child->writeElementAsText (outputStream,
                                               lastWasTextNode ? afterText : (indentationLevel + (indentationLevel >= 0 ? 2 : 0)), lineWrapLength,
                                               newLineChars);
]=] "single line after text")
_brivane_patch_wrapper([=[
            auto attIndent = (size_t) (indentationLevel + tagName.length() + 1);
]=] [=[
            // Brivane: wrapped attributes line up under the first one, so every wrapped line
            // repeated the tag's length in spaces: a long tag name with many attributes (a file
            // from outside, written back) came out in the square of its size. Past the wrap
            // length, a tag counts as that long; shorter ones line up as before.
            auto attIndent = (size_t) (indentationLevel + jmin (tagName.length(), jmax (0, lineWrapLength)) + 1);
]=] "wrapped attributes indented within the wrap length")
file(CONFIGURE OUTPUT "${_brivane_core_copy_dir}/juce_XmlElement.cpp" CONTENT "${_brivane_wrapper_text}")

# A value tree read from XML kept every attribute, a name held twice included, and read the
# first of them; written back, setAttribute gave each property in turn to the element, walking
# every attribute before it to find one of the same name: an element of many attributes took
# time in the square of their number to write, and a state from outside that carried 40,000
# unknown ones made every later save of a project take seconds (the parameter state keeps what
# it was given). Where a name is held twice, the written value was the last, so a save and a
# load changed the value the plug-in had read. A name read twice is now kept once, as read (the
# first), and the properties are written through an index of the names, in linear time and
# with the same bytes for every tree of distinct names.
_brivane_read_juce_source(juce_core "containers/juce_NamedValueSet.cpp")
_brivane_patch_wrapper([=[
void NamedValueSet::setFromXmlAttributes (const XmlElement& xml)
{
    values.clearQuick();

    for (auto* att = xml.attributes.get(); att != nullptr; att = att->nextListItem)
    {
        if (att->name.toString().startsWith ("base64:"))
        {
            MemoryBlock mb;

            if (mb.fromBase64Encoding (att->value))
            {
                values.add ({ att->name.toString().substring (7), var (mb) });
                continue;
            }
        }

        values.add ({ att->name, var (att->value) });
    }
}
]=] [=[
void NamedValueSet::setFromXmlAttributes (const XmlElement& xml)
{
    values.clearQuick();

    // Brivane: the names taken so far (an Identifier is its pooled text).
    std::unordered_set<const void*> names;
    const auto isNew = [&names] (const Identifier& name) { return names.insert (name.getCharPointer().getAddress()).second; };

    for (auto* att = xml.attributes.get(); att != nullptr; att = att->nextListItem)
    {
        if (att->name.toString().startsWith ("base64:"))
        {
            MemoryBlock mb;

            if (mb.fromBase64Encoding (att->value))
            {
                const Identifier name (att->name.toString().substring (7));

                if (isNew (name))
                    values.add ({ name, var (mb) });

                continue;
            }
        }

        if (isNew (att->name))
            values.add ({ att->name, var (att->value) });
    }
}
]=] "names read once")
_brivane_patch_wrapper([=[
void NamedValueSet::copyToXmlAttributes (XmlElement& xml) const
{
    for (auto& i : values)
    {
        if (auto* mb = i.value.getBinaryData())
        {
            xml.setAttribute ("base64:" + i.name.toString(), mb->toBase64Encoding());
        }
        else
        {
            // These types can't be stored as XML!
            jassert (! i.value.isObject());
            jassert (! i.value.isMethod());
            jassert (! i.value.isArray());

            xml.setAttribute (i.name.toString(),
                              i.value.toString());
        }
    }
}
]=] [=[
void NamedValueSet::copyToXmlAttributes (XmlElement& xml) const
{
    // Brivane: the element's attributes by name, and the end of its list, where new ones go.
    std::unordered_map<const void*, XmlElement::XmlAttributeNode*> attributes;
    auto* end = &xml.attributes;

    for (auto* att = xml.attributes.get(); att != nullptr; att = att->nextListItem.get())
    {
        attributes.emplace (att->name.getCharPointer().getAddress(), att);
        end = &att->nextListItem;
    }

    const auto setAttribute = [&] (const Identifier& name, const String& value)
    {
        if (const auto found = attributes.find (name.getCharPointer().getAddress()); found != attributes.end())
        {
            found->second->value = value;
            return;
        }

        auto* att = new XmlElement::XmlAttributeNode (name, value);
        *end = att;
        end = &att->nextListItem;
        attributes.emplace (name.getCharPointer().getAddress(), att);
    };

    for (auto& i : values)
    {
        if (auto* mb = i.value.getBinaryData())
        {
            setAttribute ("base64:" + i.name.toString(), mb->toBase64Encoding());
        }
        else
        {
            // These types can't be stored as XML!
            jassert (! i.value.isObject());
            jassert (! i.value.isMethod());
            jassert (! i.value.isArray());

            setAttribute (i.name, i.value.toString());
        }
    }
}
]=] "attributes written through an index")
_brivane_patch_wrapper([=[
namespace juce
{
]=] [=[
#include <unordered_map>
#include <unordered_set>

namespace juce
{
]=] "index includes")
file(CONFIGURE OUTPUT "${_brivane_core_copy_dir}/juce_NamedValueSet.cpp" CONTENT "${_brivane_wrapper_text}")

# A text of JUCE's base64 form starts with its byte count, which sized the block before a
# character was read: a value tree read from XML decodes every "base64:" attribute so, and a
# count of a few digits in a settings, preset or mapping file asked for gigabytes, or, negative
# or past an int, threw out of the reader and ended the host. A count the characters after it
# cannot hold is refused, as the LV2 wrapper's state string is.
_brivane_read_juce_source(juce_core "memory/juce_MemoryBlock.cpp")
_brivane_patch_wrapper([=[
    auto numBytesNeeded = String (s.text, dot).getIntValue();

    setSize ((size_t) numBytesNeeded, true);
]=] [=[
    // Brivane: four characters carry three bytes.
    const String count (s.text, dot);
    const auto numChars = (int64) (dot + 1).length();

    if (count.isEmpty() || count.length() > 10 || ! count.containsOnly ("0123456789")
        || count.getLargeIntValue() > numChars * 3 / 4 + 3)
        return false;

    auto numBytesNeeded = count.getIntValue();

    setSize ((size_t) numBytesNeeded, true);
]=] "byte count within the characters")
file(CONFIGURE OUTPUT "${_brivane_core_copy_dir}/juce_MemoryBlock.cpp" CONTENT "${_brivane_wrapper_text}")

_brivane_read_juce_source(juce_core "juce_core.cpp")
_brivane_patch_wrapper([=[#include "xml/juce_XmlDocument.cpp"]=]
                       "#include \"${_brivane_core_copy_dir}/juce_XmlDocument.cpp\"" "XML parser copy")
_brivane_patch_wrapper([=[#include "xml/juce_XmlElement.cpp"]=]
                       "#include \"${_brivane_core_copy_dir}/juce_XmlElement.cpp\"" "XML writer copy")
_brivane_patch_wrapper([=[#include "containers/juce_NamedValueSet.cpp"]=]
                       "#include \"${_brivane_core_copy_dir}/juce_NamedValueSet.cpp\"" "named values copy")
_brivane_patch_wrapper([=[#include "memory/juce_MemoryBlock.cpp"]=]
                       "#include \"${_brivane_core_copy_dir}/juce_MemoryBlock.cpp\"" "memory block copy")
_brivane_patch_wrapper([=[#include "text/juce_StringPool.cpp"]=]
                       "#include \"${_brivane_core_copy_dir}/juce_StringPool.cpp\"" "string pool copy")
_brivane_use_module_copy(juce_core "${_brivane_core_copy_dir}")

add_library(brivane_juce STATIC)
target_link_libraries(brivane_juce
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_dsp
        juce::juce_gui_extra
    PUBLIC
        juce::juce_recommended_config_flags
        PkgConfig::BRIVANE_CODECS)
target_compile_definitions(brivane_juce
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_MODAL_LOOPS_PERMITTED=0
        JUCE_USE_FLAC=1
        JUCE_USE_OGGVORBIS=1
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_VST=1
        JUCE_PLUGINHOST_LV2=1
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)
target_include_directories(brivane_juce PRIVATE "${BRIVANE_VST2_SDK_DIR}")
# Consumers see the modules' headers and settings, not their sources.
target_include_directories(brivane_juce INTERFACE
    $<TARGET_PROPERTY:brivane_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(brivane_juce INTERFACE
    $<TARGET_PROPERTY:brivane_juce,COMPILE_DEFINITIONS>)
set_target_properties(brivane_juce PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    VISIBILITY_INLINES_HIDDEN ON
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)

# Each plug-in binary exports its format's entry points and nothing else: none of our
# symbols, nor the JUCE and lilv ones its hosting code declares public, nor the standard
# library's unique ones, can then bind across binaries in one host process.
set(BRIVANE_EXPORTS_DIR "${BRIVANE_GENERATED_DIR}/exports")
file(CONFIGURE OUTPUT "${BRIVANE_EXPORTS_DIR}/VST3.map"
     CONTENT "{ global: GetPluginFactory; ModuleEntry; ModuleExit; local: *; };\n")
file(CONFIGURE OUTPUT "${BRIVANE_EXPORTS_DIR}/VST.map"
     CONTENT "{ global: VSTPluginMain; main; local: *; };\n")
file(CONFIGURE OUTPUT "${BRIVANE_EXPORTS_DIR}/LV2.map"
     CONTENT "{ global: lv2_descriptor; lv2ui_descriptor; local: *; };\n")

# The maker's page: the plug-ins' company website, and where the editors' logos lead.
set(BRIVANE_COMPANY_WEBSITE "https://brivane.example")

# brivane_add_plugin(<target> PRODUCT_NAME <name> PLUGIN_CODE <code> LV2_URI <uri>
#                    FORMATS <formats...> SOURCES <files...> LIBS <libs...> [extra juce_add_plugin args])
function(brivane_add_plugin target)
    cmake_parse_arguments(ARG "" "PRODUCT_NAME;PLUGIN_CODE;LV2_URI" "FORMATS;SOURCES;LIBS;JUCE_ARGS" ${ARGN})
    juce_add_plugin(${target}
        COMPANY_NAME "Brivane"
        COMPANY_WEBSITE "${BRIVANE_COMPANY_WEBSITE}"
        PLUGIN_MANUFACTURER_CODE Brvn
        PLUGIN_CODE ${ARG_PLUGIN_CODE}
        PRODUCT_NAME "${ARG_PRODUCT_NAME}"
        VERSION 1.0.0
        FORMATS ${ARG_FORMATS}
        IS_SYNTH FALSE
        NEEDS_MIDI_INPUT FALSE
        NEEDS_MIDI_OUTPUT FALSE
        IS_MIDI_EFFECT FALSE
        COPY_PLUGIN_AFTER_BUILD FALSE
        LV2URI "${ARG_LV2_URI}"
        ${ARG_JUCE_ARGS})
    target_sources(${target} PRIVATE ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE brivane_juce ${ARG_LIBS})
    # The free VST2 header has no fxb/fxp store, which a VST3 that replaces a VST2 needs.
    target_compile_definitions(${target} PUBLIC
        JucePlugin_LV2URI="${ARG_LV2_URI}"
        JUCE_VST3_CAN_REPLACE_VST2=0)
    set_target_properties(${target} PROPERTIES BRIVANE_LV2_URI "${ARG_LV2_URI}")
    set_property(GLOBAL APPEND PROPERTY BRIVANE_PLUGIN_TARGETS ${target})
    foreach(format VST3 VST LV2)
        if(TARGET ${target}_${format})
            set(_map "${BRIVANE_EXPORTS_DIR}/${format}.map")
            target_link_options(${target}_${format} PRIVATE "LINKER:--version-script=${_map}")
            set_property(TARGET ${target}_${format} APPEND PROPERTY LINK_DEPENDS "${_map}")
        endif()
    endforeach()
    if(TARGET ${target}_LV2)
        # JUCE's helper writes the bundle's metadata in a post-build step of its own, added
        # with the target; this one, added after it, makes that metadata valid LV2 before
        # anything installs or loads the bundle. A changed cleaner links the bundle again.
        add_custom_command(TARGET ${target}_LV2 POST_BUILD
            COMMAND brivane_clean_lv2_metadata "$<TARGET_FILE_DIR:${target}_LV2>"
            VERBATIM)
        add_dependencies(${target}_LV2 brivane_clean_lv2_metadata)
        set_property(TARGET ${target}_LV2 APPEND PROPERTY LINK_DEPENDS "$<TARGET_FILE:brivane_clean_lv2_metadata>")
    endif()
    if(TARGET ${target}_VST3)
        target_include_directories(${target}_VST3 BEFORE PRIVATE "${BRIVANE_VST3_FIX_DIR}")
    endif()
    if(TARGET ${target}_VST)
        target_include_directories(${target}_VST PRIVATE "${BRIVANE_VST2_SDK_DIR}")
    endif()
endfunction()

# brivane_write_built_plugins(<file>)
# Writes, for the programs that load the built binaries (the host tests, the benchmarks), one
# initialiser per binary of every plug-in target: { "<target>", Format::vst3 | vst2 | lv2,
# "<VST3: the binary's folder in the bundle; VST2: the library; LV2: the URI>",
# "<LV2: the bundle folder>" or {} }.
function(brivane_write_built_plugins file)
    get_property(_plugins GLOBAL PROPERTY BRIVANE_PLUGIN_TARGETS)
    set(_entries "")
    foreach(plugin IN LISTS _plugins)
        if(TARGET ${plugin}_VST3)
            string(APPEND _entries "    { \"${plugin}\", Format::vst3, \"$<TARGET_FILE_DIR:${plugin}_VST3>\", {} },\n")
        endif()
        if(TARGET ${plugin}_VST)
            string(APPEND _entries "    { \"${plugin}\", Format::vst2, \"$<TARGET_FILE:${plugin}_VST>\", {} },\n")
        endif()
        if(TARGET ${plugin}_LV2)
            string(APPEND _entries "    { \"${plugin}\", Format::lv2, \"$<TARGET_PROPERTY:${plugin},BRIVANE_LV2_URI>\", \"$<TARGET_FILE_DIR:${plugin}_LV2>\" },\n")
        endif()
    endforeach()
    file(GENERATE OUTPUT "${file}" CONTENT "${_entries}")
endfunction()
