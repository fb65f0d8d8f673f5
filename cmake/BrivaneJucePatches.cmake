# The project's corrections of Debian's JUCE (cmake/juce-patches/: one patch per concern, each
# with a DEP-3 header, applied in the order of the folder's series file).
#
# brivane_apply_juce_patches(<patch folder> <JUCE modules folder> <work folder> <out variable>)
# copies every module a patch touches from the JUCE modules folder into <work folder>/staging,
# applies the series there with GNU patch, without fuzz, and stops with the name of the first
# patch that does not apply. The result goes to <work folder>/modules, each file only where it
# differs from what is there, and then with a new time (an unchanged file keeps its time, and is
# not compiled again; a changed one, Debian's text again included, is).
# The out variable names the modules that were copied. Nothing is written outside the work
# folder.
#
# In script mode (cmake -DPATCHES=<folder> -DMODULES=<folder> -DWORK=<folder> -P <this file>)
# it does the same, for a check of the series by itself.

cmake_policy(PUSH)
cmake_policy(VERSION 3.21)

function(brivane_apply_juce_patches patches modules work out)
    find_program(BRIVANE_PATCH_PROGRAM patch)
    if(NOT BRIVANE_PATCH_PROGRAM)
        message(FATAL_ERROR "GNU patch is needed to apply the corrections of JUCE in ${patches}")
    endif()

    file(STRINGS "${patches}/series" _series REGEX "^[^#]")
    if(NOT _series)
        message(FATAL_ERROR "${patches}/series lists no patch")
    endif()

    # The files each patch changes, from its "+++ b/<module>/<path>" lines.
    set(_files "")
    foreach(_patch IN LISTS _series)
        if(NOT EXISTS "${patches}/${_patch}")
            message(FATAL_ERROR "${patches}/series lists ${_patch}, which is not there")
        endif()
        file(STRINGS "${patches}/${_patch}" _targets REGEX "^\\+\\+\\+ b/")
        foreach(_target IN LISTS _targets)
            string(REGEX REPLACE "^\\+\\+\\+ b/([^\t\r\n]*).*$" "\\1" _file "${_target}")
            list(APPEND _files "${_file}")
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES _files)
    set(_modules "")
    foreach(_file IN LISTS _files)
        string(REGEX REPLACE "/.*$" "" _module "${_file}")
        list(APPEND _modules "${_module}")
    endforeach()
    list(REMOVE_DUPLICATES _modules)

    set(_staging "${work}/staging")
    set(_result "${work}/modules")
    file(REMOVE_RECURSE "${_staging}")
    file(MAKE_DIRECTORY "${_staging}")
    foreach(_module IN LISTS _modules)
        file(COPY "${modules}/${_module}" DESTINATION "${_staging}")
    endforeach()

    foreach(_patch IN LISTS _series)
        execute_process(
            COMMAND "${BRIVANE_PATCH_PROGRAM}" -p1 --fuzz=0 --batch --forward --no-backup-if-mismatch
                    --reject-file=- -d "${_staging}" -i "${patches}/${_patch}"
            RESULT_VARIABLE _status OUTPUT_VARIABLE _output ERROR_VARIABLE _output)
        if(NOT _status EQUAL 0)
            message(FATAL_ERROR "The JUCE patch ${_patch} does not apply to ${modules}:\n${_output}")
        endif()
    endforeach()

    # Debian's JUCE has CR LF line ends; the corrected files are compiled with LF, as CMake
    # reads them.
    foreach(_file IN LISTS _files)
        file(READ "${_staging}/${_file}" _text)
        file(WRITE "${_staging}/${_file}" "${_text}")
    endforeach()

    # Each file goes to <work folder>/modules only where its bytes differ from what is there, and
    # then with the time of the copy: a file that goes back to Debian's text (a patch dropped,
    # another commit checked out, another package) must be newer than every object built from
    # the text before, and Debian's own time is older. A file whose bytes are the same keeps its
    # time, and is not compiled again; one that is no longer copied goes.
    file(GLOB _previous LIST_DIRECTORIES true RELATIVE "${_result}" "${_result}/*")
    foreach(_module IN LISTS _previous)
        if(NOT _module IN_LIST _modules)
            file(REMOVE_RECURSE "${_result}/${_module}")
        endif()
    endforeach()
    file(GLOB_RECURSE _folders LIST_DIRECTORIES true RELATIVE "${_staging}" "${_staging}/*")
    file(GLOB_RECURSE _staged RELATIVE "${_staging}" "${_staging}/*")
    list(REMOVE_ITEM _folders ${_staged})
    foreach(_folder IN LISTS _folders)
        file(MAKE_DIRECTORY "${_result}/${_folder}")
    endforeach()
    foreach(_file IN LISTS _staged)
        file(COPY_FILE "${_staging}/${_file}" "${_result}/${_file}" ONLY_IF_DIFFERENT)
    endforeach()
    file(GLOB_RECURSE _gone LIST_DIRECTORIES true RELATIVE "${_result}" "${_result}/*")
    list(REMOVE_ITEM _gone ${_staged} ${_folders})
    foreach(_file IN LISTS _gone)
        file(REMOVE_RECURSE "${_result}/${_file}")
    endforeach()
    file(REMOVE_RECURSE "${_staging}")

    set(${out} "${_modules}" PARENT_SCOPE)
endfunction()

cmake_policy(POP)

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    cmake_minimum_required(VERSION 3.21)
    brivane_apply_juce_patches("${PATCHES}" "${MODULES}" "${WORK}" _brivane_modules)
    message(STATUS "Every patch of ${PATCHES}/series applies to ${MODULES}: ${_brivane_modules}")
endif()
