# Fails when a source file includes a header of a folder above its own in the layering, or of
# another folder on the same level. Run as
#   cmake -DSOURCE_DIR=<folder holding the source folders> -P IncludeOrder.cmake
# Levels, from the bottom: each folder may include its own headers and those of lower levels;
# folders of one level (separated by |) include none of each other.
set(levels
    "common"
    "document"
    "results"
    "run"
    "render"
    "window"
    "app"
    "batch|engine|ostra")

if(NOT SOURCE_DIR)
    message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

# The folder a path belongs to: its first component (ostra/window is part of ostra).
function(folder_of path out)
    string(REGEX MATCH "^[^/]+" folder "${path}")
    set(${out} "${folder}" PARENT_SCOPE)
endfunction()

function(level_of folder out)
    set(level 0)
    foreach(entry IN LISTS levels)
        if(folder MATCHES "^(${entry})$")
            set(${out} ${level} PARENT_SCOPE)
            return()
        endif()
        math(EXPR level "${level} + 1")
    endforeach()
    set(${out} -1 PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
set(violations "")
foreach(source IN LISTS sources)
    folder_of("${source}" from)
    level_of("${from}" fromLevel)
    if(fromLevel LESS 0)
        list(APPEND violations "${source}: folder ${from} has no level")
        continue()
    endif()
    file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" header "${line}")
        if(NOT header MATCHES "/")
            continue() # generated headers (ui_*.h) and the file's own neighbours
        endif()
        folder_of("${header}" to)
        if(to STREQUAL from)
            continue()
        endif()
        level_of("${to}" toLevel)
        if(toLevel LESS 0)
            continue() # not one of the source folders
        endif()
        if(NOT toLevel LESS fromLevel)
            list(APPEND violations "${source} includes ${header}")
        endif()
    endforeach()
endforeach()

if(violations)
    list(JOIN violations "\n  " text)
    message(FATAL_ERROR "Includes against the folder order:\n  ${text}")
endif()
message(STATUS "Every include follows the folder order")
