# SPDX-License-Identifier: MIT
# Run by cpack after it built the Debian packages (CPACK_POST_BUILD_SCRIPTS):
# takes out of each package the postinst and postrm scripts that only run
# ldconfig, which the package's ldconfig trigger already does, and builds the
# package again from the same files.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  set(tree ${deb}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb -R ${deb} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  set(changed FALSE)
  foreach(script postinst postrm)
    set(file ${tree}/DEBIAN/${script})
    if(EXISTS ${file})
      file(STRINGS ${file} lines)
      # what CPack writes: a shebang, set -e, a test of $1 and ldconfig
      list(FILTER lines EXCLUDE REGEX "^(#.*|set -e|if .*|then|fi|[ \t]*ldconfig|[ \t]*)$")
      if(lines)
        message(FATAL_ERROR "${deb}: ${script} does more than run ldconfig: ${lines}")
      endif()
      file(REMOVE ${file})
      set(changed TRUE)
    endif()
  endforeach()
  if(changed)
    execute_process(COMMAND dpkg-deb --root-owner-group -Zxz --build ${tree} ${deb}
      OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(REMOVE_RECURSE ${tree})
endforeach()
