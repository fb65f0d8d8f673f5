# Typefaces come from Debian packages: found at configure time where the package installs
# them, embedded as they are, and shipped with the package's copyright file as their licence.

# brivane_find_font_files(<out_var> PACKAGE <debian package> FILES <font file names...>)
# Sets <out_var> to the full paths of the files, looked up in the cache variable
# BRIVANE_<PACKAGE>_DIR (package name in capitals, "-" as "_": BRIVANE_FONTS_INTER_DIR for
# fonts-inter). Left empty, that folder is where dpkg says the package put the first file;
# set, it can point anywhere. A missing file stops the configure with a message naming the
# package. Also sets <out_var>_LICENCE to the package's copyright file (cache variable
# BRIVANE_<PACKAGE>_LICENCE, default /usr/share/doc/<package>/copyright).
function(brivane_find_font_files out_var)
    cmake_parse_arguments(ARG "" "PACKAGE" "FILES" ${ARGN})
    string(TOUPPER "BRIVANE_${ARG_PACKAGE}" prefix)
    string(REPLACE "-" "_" prefix "${prefix}")
    list(GET ARG_FILES 0 first)

    if(NOT ${prefix}_DIR)
        set(found "")
        find_program(BRIVANE_DPKG_QUERY dpkg-query)
        if(BRIVANE_DPKG_QUERY)
            execute_process(COMMAND "${BRIVANE_DPKG_QUERY}" -L "${ARG_PACKAGE}"
                OUTPUT_VARIABLE listing ERROR_QUIET RESULT_VARIABLE status)
            if(status EQUAL 0)
                string(REPLACE "\n" ";" listing "${listing}")
                foreach(path IN LISTS listing)
                    get_filename_component(file_name "${path}" NAME)
                    if(file_name STREQUAL first AND NOT found)
                        get_filename_component(found "${path}" DIRECTORY)
                    endif()
                endforeach()
            endif()
        endif()
        set(${prefix}_DIR "${found}" CACHE PATH "Folder holding the font files of the Debian package ${ARG_PACKAGE}" FORCE)
    endif()
    set(${prefix}_LICENCE "/usr/share/doc/${ARG_PACKAGE}/copyright" CACHE FILEPATH
        "Licence of the fonts of the Debian package ${ARG_PACKAGE} (its copyright file)")

    set(paths "")
    set(missing "")
    foreach(name IN LISTS ARG_FILES)
        if(EXISTS "${${prefix}_DIR}/${name}" AND NOT IS_DIRECTORY "${${prefix}_DIR}/${name}")
            list(APPEND paths "${${prefix}_DIR}/${name}")
        else()
            list(APPEND missing "${name}")
        endif()
    endforeach()
    if(missing)
        list(JOIN missing ", " missing)
        message(FATAL_ERROR
            "Font files missing: ${missing} (looked in \"${${prefix}_DIR}\"). They come from the Debian "
            "package ${ARG_PACKAGE}: install it (apt-get install ${ARG_PACKAGE}; tools/packages.txt lists it) "
            "or point ${prefix}_DIR at a folder that holds them.")
    endif()
    if(NOT EXISTS "${${prefix}_LICENCE}")
        message(FATAL_ERROR
            "Licence of the fonts missing: \"${${prefix}_LICENCE}\" is the copyright file of the Debian "
            "package ${ARG_PACKAGE}: install the package or point ${prefix}_LICENCE at its copyright file.")
    endif()

    set(${out_var} "${paths}" PARENT_SCOPE)
    set(${out_var}_LICENCE "${${prefix}_LICENCE}" PARENT_SCOPE)
endfunction()

# brivane_font_data(<target> NAMESPACE <ns> PACKAGE <debian package> FILES <font file names...>)
# Finds the files (brivane_find_font_files) and embeds them with juce_add_binary_data in the
# library <target>: namespace <ns>, header <ns>.h, each file under its own name (e.g.
# <ns>::getNamedResource ("InterDisplayLight_otf", size), original name
# "InterDisplay-Light.otf"). The target remembers the package and its licence for
# brivane_ship_font_licences.
function(brivane_font_data target)
    cmake_parse_arguments(ARG "" "NAMESPACE;PACKAGE" "FILES" ${ARGN})
    brivane_find_font_files(fonts PACKAGE ${ARG_PACKAGE} FILES ${ARG_FILES})
    juce_add_binary_data(${target} NAMESPACE ${ARG_NAMESPACE} HEADER_NAME ${ARG_NAMESPACE}.h SOURCES ${fonts})
    set_target_properties(${target} PROPERTIES
        BRIVANE_FONT_PACKAGE "${ARG_PACKAGE}"
        BRIVANE_FONT_LICENCE "${fonts_LICENCE}")
endfunction()

# brivane_ship_font_licences(<plugin target> FONTS <font data targets...>)
# Puts the licence of each font package next to the product as "<package>-copyright.txt":
# into the VST3 bundle (Contents/Resources) and the LV2 bundle when they are built, and into
# <build>/install-docs/<product name>/, which the install command copies to
# $XDG_DATA_HOME/doc/Brivane/<product name>/ (a VST2 plug-in is a single file).
function(brivane_ship_font_licences plugin)
    cmake_parse_arguments(ARG "" "" "FONTS" ${ARGN})
    get_target_property(product ${plugin} JUCE_PRODUCT_NAME)
    foreach(font IN LISTS ARG_FONTS)
        get_target_property(package ${font} BRIVANE_FONT_PACKAGE)
        get_target_property(licence ${font} BRIVANE_FONT_LICENCE)
        set(name "${package}-copyright.txt")
        configure_file("${licence}" "${CMAKE_BINARY_DIR}/install-docs/${product}/${name}" COPYONLY)
        foreach(format VST3 LV2)
            if(NOT TARGET ${plugin}_${format})
                continue()
            endif()
            set(bundle "$<GENEX_EVAL:$<TARGET_PROPERTY:${plugin}_${format},JUCE_PLUGIN_ARTEFACT_FILE>>")
            if(format STREQUAL "VST3")
                set(bundle "${bundle}/Contents/Resources")
            endif()
            add_custom_command(TARGET ${plugin}_${format} POST_BUILD
                COMMAND ${CMAKE_COMMAND} -E make_directory "${bundle}"
                COMMAND ${CMAKE_COMMAND} -E copy_if_different "${licence}" "${bundle}/${name}"
                VERBATIM)
        endforeach()
    endforeach()
endfunction()
