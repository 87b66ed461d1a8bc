# Run by qk_discover_tests after a build: writes OUTPUT, one add_test and its
# properties per line of PROGRAM --list-details ("suite.test<TAB>ms<TAB>
# enabled|disabled").
execute_process(
  COMMAND ${EMULATOR} ${PROGRAM} --list-details
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE status
  TIMEOUT ${DISCOVERY_TIMEOUT})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --list-details failed (${status}):\n${errors}")
endif()
set(script "# Made by qk_discover_tests from ${PROGRAM} --list-details\n")
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(count 0)
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    continue()
  endif()
  string(REPLACE "\t" ";" fields "${line}")
  list(LENGTH fields n)
  if(NOT n EQUAL 3)
    message(FATAL_ERROR "${PROGRAM} --list-details: not name, time limit, state: ${line}")
  endif()
  list(GET fields 0 name)
  list(GET fields 1 ms)
  list(GET fields 2 state)
  math(EXPR seconds "(${ms} + 999) / 1000 + 10")
  set(args "")
  foreach(arg IN LISTS EXTRA_ARGS)
    string(APPEND args " [==[${arg}]==]")
  endforeach()
  set(launch "")
  foreach(part IN LISTS EMULATOR)
    string(APPEND launch " [==[${part}]==]")
  endforeach()
  string(APPEND script
    "add_test([==[${PREFIX}${name}]==]${launch} [==[${PROGRAM}]==] [==[--filter=${name}]==]${args})\n"
    "set_tests_properties([==[${PREFIX}${name}]==] PROPERTIES TIMEOUT ${seconds}"
    " SKIP_REGULAR_EXPRESSION [==[, 1 skipped\\.]==]")
  if(state STREQUAL "disabled")
    string(APPEND script " DISABLED TRUE")
  endif()
  foreach(p IN LISTS PROPERTIES)
    string(APPEND script " [==[${p}]==]")
  endforeach()
  string(APPEND script ")\n")
  math(EXPR count "${count} + 1")
endforeach()
file(WRITE ${OUTPUT} "${script}")
