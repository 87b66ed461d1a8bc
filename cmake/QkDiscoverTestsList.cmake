# SPDX-License-Identifier: MIT
# Run by qk_discover_tests after a build: writes OUTPUT, one add_test and its
# properties per line of PROGRAM --list-details ("suite.test<TAB>ms<TAB>
# enabled|disabled").
#
# A test's name may hold any character --list prints (';', '[', ']', '$',
# '"', '\', spaces): the listing is cut at newlines and tabs by position,
# never turned into a CMake list, and every name is written as a bracket
# argument whose closing bracket the name does not contain, so it reaches
# add_test as it is.
cmake_policy(VERSION 3.25)
execute_process(
  COMMAND ${EMULATOR} ${PROGRAM} --list-details
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE status
  TIMEOUT ${DISCOVERY_TIMEOUT})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --list-details failed (${status}):\n${errors}")
endif()

# `text` as one bracket argument, in `out`.
function(_qk_bracket text out)
  set(eq "=")
  while(TRUE)
    string(FIND "${text}" "]${eq}]" at)
    if(at LESS 0)
      break()
    endif()
    string(APPEND eq "=")
  endwhile()
  set(${out} "[${eq}[${text}]${eq}]" PARENT_SCOPE)
endfunction()

# Also a list, but of words that hold no ';' (the emulator's, the caller's
# arguments): as bracket arguments each.
set(launch "")
foreach(part IN LISTS EMULATOR)
  _qk_bracket("${part}" quoted)
  string(APPEND launch " ${quoted}")
endforeach()
set(args "")
foreach(arg IN LISTS EXTRA_ARGS)
  _qk_bracket("${arg}" quoted)
  string(APPEND args " ${quoted}")
endforeach()
set(props "")
foreach(p IN LISTS PROPERTIES)
  _qk_bracket("${p}" quoted)
  string(APPEND props " ${quoted}")
endforeach()
_qk_bracket("${PROGRAM}" program)

set(script "# Made by qk_discover_tests from ${PROGRAM} --list-details\n")
set(rest "${listing}")
while(NOT rest STREQUAL "")
  string(FIND "${rest}" "\n" end)
  if(end LESS 0)
    set(line "${rest}")
    set(rest "")
  else()
    string(SUBSTRING "${rest}" 0 ${end} line)
    math(EXPR end "${end} + 1")
    string(SUBSTRING "${rest}" ${end} -1 rest)
  endif()
  if(line STREQUAL "")
    continue()
  endif()
  # name<TAB>ms<TAB>state: the name holds no tab (--list prints it as \t).
  string(FIND "${line}" "\t" tab)
  string(FIND "${line}" "\t" last REVERSE)
  set(ms "")
  if(tab GREATER 0 AND last GREATER tab)
    string(SUBSTRING "${line}" 0 ${tab} name)
    math(EXPR from "${tab} + 1")
    math(EXPR len "${last} - ${from}")
    string(SUBSTRING "${line}" ${from} ${len} ms)
    math(EXPR from "${last} + 1")
    string(SUBSTRING "${line}" ${from} -1 state)
  endif()
  if(NOT ms MATCHES "^[0-9]+$" OR NOT state MATCHES "^(enabled|disabled)$")
    message(FATAL_ERROR "${PROGRAM} --list-details: not name, time limit, state: ${line}")
  endif()
  math(EXPR seconds "(${ms} + 999) / 1000 + 10")
  _qk_bracket("${PREFIX}${name}" test)
  _qk_bracket("--filter=${name}" filter)
  # A skipped test exits with a status of its own, which nothing it prints
  # can fake, and a failed one never with that status.
  string(APPEND script
    "add_test(${test}${launch} ${program} ${filter} [==[--skip-status=77]==]${args})\n"
    "set_tests_properties(${test} PROPERTIES TIMEOUT ${seconds} SKIP_RETURN_CODE 77")
  if(state STREQUAL "disabled")
    string(APPEND script " DISABLED TRUE")
  endif()
  string(APPEND script "${props})\n")
endwhile()
file(WRITE ${OUTPUT} "${script}")
