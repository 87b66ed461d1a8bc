# SPDX-License-Identifier: MIT
# qk_mock(<target> <function>...)
#
# Links <target>, a test program, with -Wl,--wrap=<function> for each
# function: every call of <function> from the program's other object files
# (and static libraries) goes to the __wrap_<function> that QK_MOCK defines,
# and __real_<function> is the function itself. Calls made inside a shared
# library, or from the object file that defines <function>, are not wrapped.
function(qk_mock target)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "qk_mock: no target named ${target}")
  endif()
  if(ARGC LESS 2)
    message(FATAL_ERROR "qk_mock(${target}): name the functions to mock")
  endif()
  foreach(function IN LISTS ARGN)
    if(NOT function MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
      message(FATAL_ERROR "qk_mock(${target}): not a C function name: ${function}")
    endif()
    target_link_options(${target} PRIVATE "LINKER:--wrap=${function}")
  endforeach()
endfunction()
