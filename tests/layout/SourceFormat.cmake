# Fails when a source file differs from what clang-format makes of it with the project's
# .clang-format. Run as
#   cmake -DSOURCE_DIR=<top of the repository> -DCLANG_FORMAT=<clang-format> -P SourceFormat.cmake
if(NOT SOURCE_DIR OR NOT CLANG_FORMAT)
    message(FATAL_ERROR "SOURCE_DIR and CLANG_FORMAT must be set")
endif()
set(sources "")
foreach(folder src tests bench)
    file(GLOB_RECURSE found "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
    list(APPEND sources ${found})
endforeach()
# The include-order fixtures are text for that check, not code of the project.
list(FILTER sources EXCLUDE REGEX "/tests/layout/fixtures/")
execute_process(COMMAND "${CLANG_FORMAT}" --dry-run --Werror ${sources}
                WORKING_DIRECTORY "${SOURCE_DIR}"
                RESULT_VARIABLE status ERROR_VARIABLE report)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "Not formatted as .clang-format asks (run clang-format -i on them):\n${report}")
endif()
list(LENGTH sources count)
message(STATUS "${count} source files are formatted")
