# cmake -DSOURCE_DIR=<repository> -DWORK_DIR=<scratch folder> -P CheckFontLookup.cmake
# Configures the font lookup twice: pointed at an empty folder it must stop and name the
# Debian package; left to find the package's files it must succeed.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/empty")
set(project "${SOURCE_DIR}/tests/resources/font-lookup")

execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${project}" -B "${WORK_DIR}/missing"
            "-DBRIVANE_SOURCE_DIR=${SOURCE_DIR}" "-DBRIVANE_FONTS_INTER_DIR=${WORK_DIR}/empty"
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(status EQUAL 0)
    message(FATAL_ERROR "The configure went on without the font files:\n${output}${errors}")
endif()
string(REGEX REPLACE "[ \n]+" " " flat "${errors}")
if(NOT flat MATCHES "Debian package fonts-inter" OR NOT flat MATCHES "InterDisplay-Light.otf")
    message(FATAL_ERROR "The configure stopped without naming the package and the files:\n${errors}")
endif()

execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${project}" -B "${WORK_DIR}/found" "-DBRIVANE_SOURCE_DIR=${SOURCE_DIR}"
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "The lookup did not find the installed fonts:\n${output}${errors}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
