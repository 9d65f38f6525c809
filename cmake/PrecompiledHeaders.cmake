# Precompiled headers: the standard library, Qt and GoogleTest headers nearly every file includes
# are parsed once per library instead of once per file, which is most of the compile time. Each
# file still includes what it uses; the build without them (-DSORVANE_PCH=OFF, and the fuzz build)
# shows a missing include.
option(SORVANE_PCH "Precompile the common headers of the libraries and the tests" ON)

set(SORVANE_PCH_CORE_HEADERS
    <algorithm> <array> <atomic> <cmath> <cstdint> <cstring> <functional> <limits> <memory>
    <mutex> <optional> <span> <string> <utility> <vector>
    <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QJsonArray>
    <QJsonDocument> <QJsonObject> <QList> <QObject> <QPointer> <QRegularExpression> <QSet>
    <QString> <QStringList> <QTimer> <QVariant>)
set(SORVANE_PCH_GUI_HEADERS
    ${SORVANE_PCH_CORE_HEADERS}
    <QApplication> <QColor> <QHBoxLayout> <QImage> <QLabel> <QLineEdit> <QPainter> <QPushButton>
    <QVBoxLayout> <QWidget>)
set(SORVANE_PCH_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h> <QTest> <QSignalSpy> <QTemporaryDir>)

# sorvane_pch(target core|gui|test_core|test_gui): the target's own precompiled header.
function(sorvane_pch target kind)
    if(NOT SORVANE_PCH)
        return()
    endif()
    if(kind STREQUAL "core")
        set(headers ${SORVANE_PCH_CORE_HEADERS})
    elseif(kind STREQUAL "gui")
        set(headers ${SORVANE_PCH_GUI_HEADERS})
    elseif(kind STREQUAL "test_core")
        set(headers ${SORVANE_PCH_CORE_HEADERS} ${SORVANE_PCH_TEST_HEADERS})
    elseif(kind STREQUAL "test_gui")
        set(headers ${SORVANE_PCH_GUI_HEADERS} ${SORVANE_PCH_TEST_HEADERS})
    else()
        message(FATAL_ERROR "sorvane_pch: unknown kind ${kind}")
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# sorvane_reuse_pch(target from kind): the target compiles with the precompiled header of `from`.
# GCC takes a header made with other definitions as long as they do not touch it (and says so
# otherwise: -Winvalid-pch is an error here); clang insists on the same ones, so with clang the
# target makes its own header of the same kind.
function(sorvane_reuse_pch target from kind)
    if(NOT SORVANE_PCH)
        return()
    endif()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_precompile_headers(${target} REUSE_FROM ${from})
    else()
        sorvane_pch(${target} ${kind})
    endif()
endfunction()

# sorvane_pch_skip_own_options(target...): a source compiled with options of its own (a floating
# point rule, say) cannot use the header made without them; it parses its headers itself.
function(sorvane_pch_skip_own_options)
    if(NOT SORVANE_PCH)
        return()
    endif()
    foreach(target ${ARGN})
        get_target_property(sources ${target} SOURCES)
        get_target_property(dir ${target} SOURCE_DIR)
        foreach(source ${sources})
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir})
            get_source_file_property(options ${source} TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
            if(options)
                set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES
                                            SKIP_PRECOMPILE_HEADERS ON)
            endif()
        endforeach()
    endforeach()
endfunction()

# Qt Test names each test binary's own source and build folders in definitions (for QFINDTESTDATA,
# which the tests here do not use); one pair of folders for all of them lets them share a header.
if(SORVANE_PCH AND TARGET Qt6::Test)
    get_target_property(test_definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
    list(TRANSFORM test_definitions REPLACE "^QT_TESTCASE_BUILDDIR=.*$"
         "QT_TESTCASE_BUILDDIR=\"${CMAKE_BINARY_DIR}/tests\"")
    list(TRANSFORM test_definitions REPLACE "^QT_TESTCASE_SOURCEDIR=.*$"
         "QT_TESTCASE_SOURCEDIR=\"${PROJECT_SOURCE_DIR}/tests\"")
    set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${test_definitions}")
endif()

# sorvane_test_pch_target(name base kind): a library that only makes the tests' precompiled header
# over `base`, with exactly the definitions every test on `base` has (GCC takes a header only
# where each definition it was made with is the same).
function(sorvane_test_pch_target name base kind)
    set(anchor ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
    file(CONFIGURE OUTPUT ${anchor} CONTENT "// Only the precompiled header is made here.\n")
    add_library(${name} STATIC ${anchor})
    target_link_libraries(${name} PRIVATE ${base} Qt6::Test GTest::gtest GTest::gmock)
    sorvane_pch(${name} ${kind})
endfunction()

# sorvane_links_to(result target wanted): whether `target` links `wanted`, directly or through
# the libraries it links.
function(sorvane_links_to result target wanted)
    set(found FALSE)
    set(pending ${target})
    set(seen "")
    while(pending AND NOT found)
        list(POP_FRONT pending current)
        if(current IN_LIST seen OR NOT TARGET ${current})
            continue()
        endif()
        list(APPEND seen ${current})
        if(current STREQUAL wanted)
            set(found TRUE)
            break()
        endif()
        get_target_property(type ${current} TYPE)
        set(links "")
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(direct ${current} LINK_LIBRARIES)
            if(direct)
                list(APPEND links ${direct})
            endif()
        endif()
        get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
        if(interface)
            list(APPEND links ${interface})
        endif()
        list(APPEND pending ${links})
    endwhile()
    set(${result} ${found} PARENT_SCOPE)
endfunction()
