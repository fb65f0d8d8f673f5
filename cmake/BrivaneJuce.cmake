# One static library holds every JUCE module the project uses; plug-ins, tests and
# benchmarks link it, so JUCE compiles once per build.

# Debian strips JUCE's bundled codecs: link the system ones.
pkg_check_modules(BRIVANE_CODECS REQUIRED IMPORTED_TARGET
    flac vorbis vorbisfile vorbisenc ogg libpng libjpeg zlib)

set(BRIVANE_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")

# VST2 headers: Debian's free fst header behind the names JUCE includes. fst declares
# the speaker arrangement with an open array; JUCE sizes it for 8 entries, so the
# shim gives it a fixed array of 8 (JUCE's hosting code would overrun the heap otherwise).
set(BRIVANE_VST2_SDK_DIR "${BRIVANE_GENERATED_DIR}/vst2sdk")
set(_brivane_vst2_shim [=[
#pragma once
#ifndef FST2VST
 #define FST2VST 1
#endif
#define VstSpeakerArrangement brivane_fstOpenSpeakerArrangement
#include <pluginterfaces/fst/fst.h>
#undef VstSpeakerArrangement
typedef struct brivane_VstSpeakerArrangement_
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
} VstSpeakerArrangement;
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
    if(TARGET ${target}_VST3)
        target_include_directories(${target}_VST3 BEFORE PRIVATE "${BRIVANE_VST3_FIX_DIR}")
    endif()
    if(TARGET ${target}_VST)
        target_include_directories(${target}_VST PRIVATE "${BRIVANE_VST2_SDK_DIR}")
    endif()
endfunction()
