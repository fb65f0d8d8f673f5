# cmake -DBUNDLE=<bundle folder> -DLINK=<path without spaces> -P ValidateBundle.cmake
# Runs lv2_validate over the bundle's Turtle files and fails on any error or warning.
# lv2_validate passes its arguments on unquoted, so it reads the bundle through a link
# whose path has no spaces.
find_program(LV2_VALIDATE lv2_validate)
find_program(SORD_VALIDATE sord_validate)
if(NOT LV2_VALIDATE OR NOT SORD_VALIDATE)
    message(FATAL_ERROR "lv2_validate and sord_validate are needed (Debian packages lv2-dev and sordi)")
endif()
if(LINK MATCHES " ")
    message(FATAL_ERROR "the link ${LINK} must not contain spaces")
endif()

get_filename_component(_link_dir "${LINK}" DIRECTORY)
file(MAKE_DIRECTORY "${_link_dir}")
file(REMOVE "${LINK}")
file(CREATE_LINK "${BUNDLE}" "${LINK}" SYMBOLIC)

file(GLOB _ttl_names RELATIVE "${BUNDLE}" "${BUNDLE}/*.ttl")
list(SORT _ttl_names)
if(NOT _ttl_names MATCHES "manifest.ttl" OR NOT _ttl_names MATCHES "dsp.ttl")
    message(FATAL_ERROR "${BUNDLE} has no manifest.ttl and dsp.ttl: ${_ttl_names}")
endif()
set(_files)
foreach(name IN LISTS _ttl_names)
    list(APPEND _files "${LINK}/${name}")
endforeach()

execute_process(COMMAND "${LV2_VALIDATE}" ${_files}
    RESULT_VARIABLE _status OUTPUT_VARIABLE _output ERROR_VARIABLE _output)
message("${_output}")
if(NOT _status EQUAL 0 OR NOT _output MATCHES "Found 0 errors" OR _output MATCHES "warning")
    message(FATAL_ERROR "lv2_validate found faults in ${BUNDLE} (${_ttl_names})")
endif()
