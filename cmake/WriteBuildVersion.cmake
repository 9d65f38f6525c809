# Writes the project's version and the commit it is built from into OUTPUT, at every build, and
# touches the file only when they changed, so that a build from the same commit compiles nothing.
execute_process(COMMAND git -C "${SOURCE_DIR}" describe --always --dirty --abbrev=12
                OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 0 OR commit STREQUAL "")
    set(commit "unknown")
endif()
set(text "// Written by cmake/WriteBuildVersion.cmake at build time.\n#include \"common/BuildVersion.h\"\n\nnamespace sorvane::BuildVersion {\nconst char* version() { return \"${VERSION}\"; }\nconst char* commit() { return \"${commit}\"; }\n} // namespace sorvane::BuildVersion\n")
file(WRITE "${OUTPUT}.new" "${text}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUTPUT}.new" "${OUTPUT}")
file(REMOVE "${OUTPUT}.new")
