# One static library holds every JUCE module the project uses; plug-ins, tests and
# benchmarks link it, so JUCE compiles once per build.

# Debian strips JUCE's bundled codecs: link the system ones.
pkg_check_modules(BRIVANE_CODECS REQUIRED IMPORTED_TARGET
    flac vorbis vorbisfile vorbisenc ogg libpng libjpeg zlib)

# VST2 headers: Debian's free fst header behind the names JUCE includes (cmake/vst2/, where
# brivane_fst_shim.h says what it declares in full), in a folder of the build tree laid out as
# JUCE looks for them.
set(BRIVANE_VST2_SDK_DIR "${CMAKE_BINARY_DIR}/generated/vst2sdk")
foreach(_header aeffect.h aeffectx.h brivane_fst_shim.h)
    configure_file("${CMAKE_CURRENT_LIST_DIR}/vst2/${_header}" "${BRIVANE_VST2_SDK_DIR}/pluginterfaces/vst2.x/${_header}" COPYONLY)
endforeach()
juce_set_vst2_sdk_path("${BRIVANE_VST2_SDK_DIR}")

# Debian's JUCE with the project's corrections: every module a patch of cmake/juce-patches/
# touches is copied into the build tree and the series applied to the copy (the configure stops
# with the name of a patch that does not apply; BrivaneJucePatches.cmake). Each patch says in
# its header what it corrects and why. Every target compiles those modules' sources from the
# copies, and finds their headers there first.
include("${CMAKE_CURRENT_LIST_DIR}/BrivaneJucePatches.cmake")
set(BRIVANE_JUCE_PATCHES_DIR "${CMAKE_CURRENT_LIST_DIR}/juce-patches")
set(BRIVANE_JUCE_DIR "${CMAKE_BINARY_DIR}/juce")
brivane_apply_juce_patches("${BRIVANE_JUCE_PATCHES_DIR}" "${JUCE_MODULES_DIR}" "${BRIVANE_JUCE_DIR}" _brivane_corrected_modules)
set(BRIVANE_JUCE_MODULES_DIR "${BRIVANE_JUCE_DIR}/modules")
file(GLOB _brivane_juce_patches "${BRIVANE_JUCE_PATCHES_DIR}/*")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_brivane_juce_patches})
# Debian's sources of the copied modules are inputs too: the first build after one changes
# copies and patches again. A package upgrade gives its files the times they had when the
# package was made, older than the last configure, so dpkg's list of each owning package's
# files, written anew at every install, is one as well.
set(_brivane_debian_lists "")
foreach(_module IN LISTS _brivane_corrected_modules)
    file(GLOB_RECURSE _sources "${JUCE_MODULES_DIR}/${_module}/*")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_sources})
    execute_process(COMMAND dpkg-query -S "${JUCE_MODULES_DIR}/${_module}"
                    OUTPUT_VARIABLE _owners ERROR_QUIET RESULT_VARIABLE _status)
    if(_status EQUAL 0)
        string(REGEX REPLACE ":[ \t][^\n]*" "" _owners "${_owners}")
        string(REGEX REPLACE "[,\n][ \t]*" ";" _owners "${_owners}")
        foreach(_owner IN LISTS _owners)
            file(GLOB _lists "/var/lib/dpkg/info/${_owner}.list" "/var/lib/dpkg/info/${_owner}:*.list")
            list(APPEND _brivane_debian_lists ${_lists})
        endforeach()
    endif()
endforeach()
list(REMOVE_DUPLICATES _brivane_debian_lists)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_brivane_debian_lists})

set(_brivane_module_targets "")
foreach(_module IN LISTS _brivane_corrected_modules)
    list(APPEND _brivane_module_targets ${_module})
endforeach()
if(juce_audio_plugin_client IN_LIST _brivane_corrected_modules)
    list(APPEND _brivane_module_targets juce_audio_plugin_client_utils)
    foreach(_kind VST3 VST LV2 Standalone Unity AU AUv3 AAX)
        list(APPEND _brivane_module_targets juce_audio_plugin_client_${_kind})
    endforeach()
endif()
foreach(_target IN LISTS _brivane_module_targets)
    if(NOT TARGET ${_target})
        continue()
    endif()
    get_target_property(_sources ${_target} INTERFACE_SOURCES)
    if(NOT _sources)
        continue()
    endif()
    set(_corrected "")
    foreach(_source IN LISTS _sources)
        foreach(_module IN LISTS _brivane_corrected_modules)
            string(FIND "${_source}" "${JUCE_MODULES_DIR}/${_module}/" _at)
            if(_at EQUAL 0)
                string(LENGTH "${JUCE_MODULES_DIR}" _length)
                string(SUBSTRING "${_source}" ${_length} -1 _rest)
                set(_source "${BRIVANE_JUCE_MODULES_DIR}${_rest}")
            endif()
        endforeach()
        list(APPEND _corrected "${_source}")
    endforeach()
    set_target_properties(${_target} PROPERTIES INTERFACE_SOURCES "${_corrected}")
endforeach()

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
target_include_directories(brivane_juce BEFORE PRIVATE "${BRIVANE_JUCE_MODULES_DIR}")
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
# The version scripts are in cmake/exports/, one per format.
set(BRIVANE_EXPORTS_DIR "${CMAKE_CURRENT_LIST_DIR}/exports")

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
    # The corrected JUCE modules' headers before Debian's, for the shared code and each format.
    foreach(_part ${target} ${target}_VST3 ${target}_VST ${target}_LV2)
        if(TARGET ${_part})
            target_include_directories(${_part} BEFORE PRIVATE "${BRIVANE_JUCE_MODULES_DIR}")
        endif()
    endforeach()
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
