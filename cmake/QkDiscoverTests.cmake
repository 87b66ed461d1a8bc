# SPDX-License-Identifier: MIT
# qk_discover_tests(<target> [TEST_PREFIX <prefix>] [EXTRA_ARGS <arg>...]
#                   [DISCOVERY_TIMEOUT <seconds>] [PROPERTIES <name> <value>...])
#
# One CTest test per libqk test of <target>, a program that runs its tests
# through qk_main (libqk_main's main among them). After each build of the
# target, the program is run with --list-details; for every test it lists,
# a CTest test named <prefix><suite.test> runs the program with
# --filter=<suite.test> --skip-status=77 (and EXTRA_ARGS), with
#   TIMEOUT           the test's own time limit plus 10 s (libqk stops the
#                     test at its limit; CTest's limit is a backstop)
#   DISABLED          for a disabled test (listed, never run)
#   SKIP_RETURN_CODE  77: a test that skips itself (QK_SKIP) makes the
#                     program exit with 77, and is a skipped CTest test; what
#                     a test prints never makes it one
# and the PROPERTIES given. The CTest test has the libqk test's name as it
# is, whatever characters it holds (';', brackets, quotes, '$', '\'). Cross builds run the program through
# CMAKE_CROSSCOMPILING_EMULATOR, as CTest does.
set(_QK_DISCOVER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/QkDiscoverTestsList.cmake)

function(qk_discover_tests target)
  cmake_parse_arguments(ARG "" "TEST_PREFIX;DISCOVERY_TIMEOUT" "EXTRA_ARGS;PROPERTIES" ${ARGN})
  if(NOT ARG_DISCOVERY_TIMEOUT)
    set(ARG_DISCOVERY_TIMEOUT 60)
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR})
  set(list_file ${dir}/${target}_qk_tests.cmake)
  set(include_file ${dir}/${target}_qk_include.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
      -D "PROGRAM=$<TARGET_FILE:${target}>"
      -D "EMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
      -D "OUTPUT=${list_file}"
      -D "PREFIX=${ARG_TEST_PREFIX}"
      -D "EXTRA_ARGS=${ARG_EXTRA_ARGS}"
      -D "PROPERTIES=${ARG_PROPERTIES}"
      -D "DISCOVERY_TIMEOUT=${ARG_DISCOVERY_TIMEOUT}"
      -P ${_QK_DISCOVER_SCRIPT}
    BYPRODUCTS ${list_file}
    VERBATIM)
  file(WRITE ${include_file}
    "if(EXISTS \"${list_file}\")\n"
    "  include(\"${list_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
