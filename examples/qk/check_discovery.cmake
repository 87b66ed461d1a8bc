# SPDX-License-Identifier: MIT
# cmake -DPROGRAM=<qk_cases> -DLIST_SCRIPT=<QkDiscoverTestsList.cmake>
#       [-DEMULATOR=...] -P check_discovery.cmake
#
# Runs qk_discover_tests' listing step on qk_cases and checks what it makes:
# one test per libqk test with its exact name as the filter, CTest's time
# limit from the test's own, the disabled test disabled, and a skip told by
# the program's exit status (--skip-status=77, SKIP_RETURN_CODE 77).
set(out ${CMAKE_CURRENT_BINARY_DIR}/qk_cases_discovered.cmake)
execute_process(
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=${PROGRAM} "-DEMULATOR=${EMULATOR}" -DOUTPUT=${out}
    -DPREFIX=d. -DDISCOVERY_TIMEOUT=60 -P ${LIST_SCRIPT}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the listing step failed: ${status}")
endif()
file(READ ${out} made)
string(REGEX MATCHALL "add_test\\(" tests "${made}")
list(LENGTH tests count)
if(NOT count EQUAL 16)
  message(FATAL_ERROR "${count} tests discovered, 16 expected:\n${made}")
endif()
# The command runs the program through the emulator, when there is one.
set(command "")
foreach(word IN LISTS EMULATOR ITEMS ${PROGRAM})
  string(APPEND command "[=[${word}]=] ")
endforeach()
foreach(want
    "add_test([=[d.table.parses/zero]=] ${command}[=[--filter=table.parses/zero]=] [==[--skip-status=77]==])"
    "set_tests_properties([=[d.broken.hangs]=] PROPERTIES TIMEOUT 11 SKIP_RETURN_CODE 77)"
    "set_tests_properties([=[d.values.integers]=] PROPERTIES TIMEOUT 15 "
    "set_tests_properties([=[d.optional.DISABLED_not_ready_yet]=] PROPERTIES TIMEOUT 15 SKIP_RETURN_CODE 77 DISABLED TRUE)")
  string(FIND "${made}" "${want}" at)
  if(at LESS 0)
    message(FATAL_ERROR "not in the discovered tests: ${want}\n${made}")
  endif()
endforeach()
string(REGEX MATCHALL "DISABLED TRUE" disabled "${made}")
list(LENGTH disabled n)
if(NOT n EQUAL 1)
  message(FATAL_ERROR "${n} disabled tests, 1 expected:\n${made}")
endif()
