# SPDX-License-Identifier: MIT
# zq_add_library(<name> SOURCES ... INCLUDE_DIRS ... HEADERS ... INCLUDE_SUBDIR <dir>
#                EXPORT_MAP <version script>)
#
# The public HEADERS install to <prefix>/include/<dir>/ and are staged in the
# build tree's include/<dir>/; programs write #include <dir/header.h> and get
# -I<prefix>/include (or the staged folder) from the targets.
#
# Compiles the sources once, position-independent, and makes from the objects:
#   <name>          the static archive lib<name>.a (the build's own tests link it:
#                   it keeps every internal name)
#   <name>_shared   the shared library lib<name>.so.<major>, which exports only
#                   the names of EXPORT_MAP and binds its own calls inside
#                   itself, so a program's function of the same name as one of
#                   the library's can never replace what the library calls
# and the aliases zq::<name>_static, zq::<name>_shared and zq::<name>: the
# shared library, or the archive when ZQ_USE_STATIC_LIBS is on (the same rule
# as the installed package's zqConfig.cmake).
#
# The archive has no language of its own (it holds objects only) and is marked
# C: a C program links it with the C compiler, and CMake adds no C++ runtime.
# zq_stage_headers(<subdir> <header>...): the headers, linked under
# ZQ_STAGED_INCLUDE_DIR/<subdir>/ (copied where links cannot be made), so
# that #include <subdir/name.h> finds them in the build tree.
set(ZQ_STAGED_INCLUDE_DIR ${PROJECT_BINARY_DIR}/include)
function(zq_stage_headers subdir)
  set(dir ${ZQ_STAGED_INCLUDE_DIR}/${subdir})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  foreach(header ${ARGN})
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${dir}/${name} COPY_ON_ERROR SYMBOLIC)
  endforeach()
endfunction()

function(zq_add_library name)
  cmake_parse_arguments(ARG "" "INCLUDE_SUBDIR;EXPORT_MAP" "SOURCES;INCLUDE_DIRS;HEADERS" ${ARGN})
  set(objects ${name}_objects)
  add_library(${objects} OBJECT ${ARG_SOURCES})
  target_include_directories(${objects} PUBLIC ${ARG_INCLUDE_DIRS})
  # -fno-semantic-interposition: the shared library binds its calls to its
  # own functions (below), so the compiler may inline and optimise across
  # them as it does without -fPIC.
  # -fno-plt: calls into the C library go through GOT slots that the dynamic
  # linker fills when the program starts, never through a lazily bound PLT
  # slot, so no call of the library runs the resolver: the printf family's
  # first call from a signal handler on a small alternate stack needs no
  # more stack than any other. (x86 and aarch64; elsewhere the compiler
  # keeps PLT calls and the shared library's -z now below binds them at load.)
  target_compile_options(${objects} PRIVATE -fno-semantic-interposition
    $<$<BOOL:${ZQ_HAVE_NO_PLT}>:-fno-plt>
    $<$<COMPILE_LANGUAGE:CXX>:${ZQ_LIBRARY_CXX_FLAGS} -fvisibility-inlines-hidden>)
  set_target_properties(${objects} PROPERTIES POSITION_INDEPENDENT_CODE ON)

  # Programs include the headers as <INCLUDE_SUBDIR/name.h>, against the
  # installed tree (-I<prefix>/include) and the build tree alike: the build
  # stages the headers in <build>/include/INCLUDE_SUBDIR/.
  zq_stage_headers(${ARG_INCLUDE_SUBDIR} ${ARG_HEADERS})
  set(usage $<BUILD_INTERFACE:${ZQ_STAGED_INCLUDE_DIR}>)
  # zq's own programs (tests, examples, benchmarks) may still name the
  # headers bare, from their source folders; a project that builds zq inside
  # its own gets the staged folder only, as from the package.
  if(PROJECT_IS_TOP_LEVEL)
    foreach(dir ${ARG_INCLUDE_DIRS})
      list(APPEND usage $<BUILD_INTERFACE:${dir}>)
    endforeach()
  endif()
  list(APPEND usage $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

  add_library(${name} STATIC $<TARGET_OBJECTS:${objects}>)
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE C EXPORT_NAME ${name}_static)
  target_include_directories(${name} INTERFACE ${usage})
  add_library(zq::${name}_static ALIAS ${name})
  set(targets ${name})

  if(ZQ_BUILD_SHARED)
    set(shared ${name}_shared)
    add_library(${shared} SHARED $<TARGET_OBJECTS:${objects}>)
    set_target_properties(${shared} PROPERTIES
      OUTPUT_NAME ${name} EXPORT_NAME ${name}_shared LINKER_LANGUAGE C
      VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
      LINK_DEPENDS ${ARG_EXPORT_MAP})
    target_include_directories(${shared} INTERFACE ${usage})
    # --version-script: the exported names, everything else local.
    # -Bsymbolic: the exported names the library calls itself bind inside it.
    # -z defs: every reference resolved by the C library alone (no C++
    # runtime); sanitizer builds resolve theirs from the program.
    # -z now: every slot of the library bound when it is loaded (see -fno-plt).
    target_link_options(${shared} PRIVATE
      LINKER:--version-script=${ARG_EXPORT_MAP} LINKER:-Bsymbolic LINKER:--as-needed
      LINKER:-z,now
      $<$<NOT:$<BOOL:${ZQ_SANITIZE}>>:LINKER:-z,defs>)
    add_library(zq::${shared} ALIAS ${shared})
    list(APPEND targets ${shared})
  endif()

  if(ZQ_USE_STATIC_LIBS OR NOT ZQ_BUILD_SHARED)
    add_library(zq::${name} ALIAS ${name})
  else()
    add_library(zq::${name} ALIAS ${shared})
  endif()

  if(ZQ_INSTALL)
    # Components as the Debian packages split them: the shared library
    # alone in lib<name> (package lib<name><major>), what a build needs in dev.
    install(TARGETS ${targets} EXPORT zqTargets
      ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
      LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT lib${name} NAMELINK_COMPONENT dev
      RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT lib${name})
    install(FILES ${ARG_HEADERS} COMPONENT dev
      DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${ARG_INCLUDE_SUBDIR})
  endif()
endfunction()
