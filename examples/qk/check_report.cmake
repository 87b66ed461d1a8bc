# SPDX-License-Identifier: MIT
# cmake -DPROGRAM=<test program> -DEXPECTED=<file> -DSTATUS=<n> [-DARGS=a;b]
#       [-DEMULATOR=<launcher;args>] -P check_report.cmake
#
# Runs the program (with no time multiplier, so that the report's time
# limits read as written) and checks that its standard output is the
# expected file byte for byte and that it exits with STATUS.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=QK_TIMEOUT_MULTIPLIER --unset=NO_COLOR
    --unset=QK_EXAMPLE_SERVER
    ${EMULATOR} ${PROGRAM} ${ARGS}
  OUTPUT_VARIABLE out
  RESULT_VARIABLE status)
file(READ ${EXPECTED} expected)
if(NOT out STREQUAL expected)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/report.actual "${out}")
  message(FATAL_ERROR "the report differs from ${EXPECTED}:\n${out}")
endif()
if(NOT status STREQUAL STATUS)
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}")
endif()
