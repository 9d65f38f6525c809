# Makes one manual page from a program's own --help, so the page says what the program does.
# The page is named as the program is installed, whatever name the program calls itself.
# Run with cmake -P and:
#   HELP2MAN, GZIP   the tools
#   PROGRAM          the built program
#   NAME             the page's name (the installed program's name)
#   VERSION          the version the page is of
#   SUMMARY          the one line of the NAME section
#   INCLUDE          a help2man include file with the sections --help does not give
#   COMMANDS         "listed" for a program of commands: each command its --help lists under
#                    "Commands:" gets a subsection made from `PROGRAM COMMAND --help`
#   SCRATCH          a folder of the build for the programs' temporary and settings files
#   OUTPUT           the gzipped page
# The programs run without a display (offscreen) and in a UTF-8 locale, their own texts intact.

set(environment
    QT_QPA_PLATFORM=offscreen
    QT_LOGGING_RULES=*=false
    LC_ALL=C.UTF-8
    ASAN_OPTIONS=detect_leaks=0
    TMPDIR=${SCRATCH}
    XDG_CONFIG_HOME=${SCRATCH}/config
    XDG_RUNTIME_DIR=${SCRATCH}/runtime)
file(MAKE_DIRECTORY ${SCRATCH}/config ${SCRATCH}/runtime)
file(CHMOD ${SCRATCH}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# help2man's page for `PROGRAM <help option>` in `page`, with the sections of the include file
# when one is given; `ok` false when the program gave no help.
function(run_help2man help_option page include ok)
    set(include_option)
    if(include)
        set(include_option --include=${include})
    endif()
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env ${environment}
                ${HELP2MAN} --no-info --locale=C.UTF-8 --section=1 --name=${SUMMARY}
                "--help-option=${help_option}" "--version-string=${NAME} ${VERSION}"
                ${include_option} --output=${page} ${PROGRAM}
        RESULT_VARIABLE status
        ERROR_VARIABLE errors
        TIMEOUT 20)
    if(status EQUAL 0)
        set(${ok} TRUE PARENT_SCOPE)
    else()
        message(SEND_ERROR "${NAME}: help2man could not read `${PROGRAM} ${help_option}` "
                           "(${status}): ${errors}")
        set(${ok} FALSE PARENT_SCOPE)
    endif()
endfunction()

# The body of one command's page, as a subsection of the program's page: its synopsis, its
# description, its options and arguments. The page has no other sections (no include file).
function(command_section command page section)
    file(READ ${page} text)
    string(FIND "${text}" ".SH SYNOPSIS\n" start)
    if(start LESS 0)
        message(FATAL_ERROR "${NAME}: the page of `${command} --help` has no synopsis")
    endif()
    string(LENGTH ".SH SYNOPSIS\n" skip)
    math(EXPR start "${start} + ${skip}")
    string(SUBSTRING "${text}" ${start} -1 body)
    string(REPLACE "\n.SH DESCRIPTION\n" "\n.PP\n" body "${body}")
    string(REPLACE "\n.SH OPTIONS\n" "\n.PP\nOptions:\n" body "${body}")
    string(REGEX REPLACE "\n\\.SS \"?([^\"\n]*)\"?\n" "\n.PP\n\\1\n" body "${body}")
    string(FIND "${body}" "\n.SH " rest)
    if(rest GREATER_EQUAL 0)
        string(SUBSTRING "${body}" 0 ${rest} body)
    endif()
    set(${section} ".SS \"${command}\"\n${body}\n" PARENT_SCOPE)
endfunction()

get_filename_component(page_dir ${OUTPUT} DIRECTORY)
set(page ${page_dir}/${NAME}.1)
set(include_file ${INCLUDE})

if(COMMANDS STREQUAL "listed")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} ${PROGRAM} --help
                    OUTPUT_VARIABLE help RESULT_VARIABLE status TIMEOUT 20)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${NAME}: `${PROGRAM} --help` failed (${status})")
    endif()
    # The first word of each line of the indented list after "Commands:".
    string(REGEX MATCH "\nCommands:\n(  [^\n]*\n|   *[^\n]*\n)+" listing "${help}")
    string(REGEX MATCHALL "\n  [a-z][a-z-]*" COMMANDS "${listing}")
    string(REPLACE "\n  " "" COMMANDS "${COMMANDS}")
    if(NOT COMMANDS)
        message(FATAL_ERROR "${NAME}: `${PROGRAM} --help` lists no commands")
    endif()
endif()
if(COMMANDS)
    # Each command's own help, gathered into a COMMANDS section of the program's page.
    set(sections "[COMMANDS]\n")
    foreach(command IN LISTS COMMANDS)
        set(command_page ${page_dir}/${NAME}-${command}.1)
        run_help2man("${command} --help" ${command_page} "" ok)
        if(NOT ok)
            message(FATAL_ERROR "${NAME}: `${command} --help` failed")
        endif()
        command_section(${command} ${command_page} section)
        string(APPEND sections "${section}")
        file(REMOVE ${command_page})
    endforeach()
    file(READ ${INCLUDE} own)
    set(include_file ${page_dir}/${NAME}.h2m)
    file(WRITE ${include_file} "${own}\n${sections}")
endif()

run_help2man(--help ${page} ${include_file} ok)
if(NOT ok)
    message(FATAL_ERROR "${NAME}: the manual page needs `${PROGRAM} --help` to answer")
endif()
execute_process(COMMAND ${GZIP} -9 -n -c ${page} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NAME}: gzip failed")
endif()
