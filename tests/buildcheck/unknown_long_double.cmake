# SPDX-License-Identifier: MIT
# Compiles the float decoders (engine/float_value.cpp) twice: as they are,
# which must succeed, and as if long double had a format without a decoder
# (LDBL_MANT_DIG 77), which must fail with a message naming that format.
#   cmake -DCXX=<compiler> -DSOURCE_DIR=<zq_printf folder> -P unknown_long_double.cmake
set(compile ${CXX} -std=c++20 -fsyntax-only -I${SOURCE_DIR} ${SOURCE_DIR}/engine/float_value.cpp)

execute_process(COMMAND ${compile} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the decoders do not compile for this platform's own format:\n${out}")
endif()

execute_process(COMMAND ${compile} -DZQ_LDBL_MANT_DIG=77
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc EQUAL 0)
  message(FATAL_ERROR "a long double format without a decoder compiled")
endif()
if(NOT out MATCHES "LDBL_MANT_DIG 77" OR NOT out MATCHES "unknown long double format")
  message(FATAL_ERROR "the failure does not name the format:\n${out}")
endif()
message(STATUS "refused, naming the format:\n${out}")
