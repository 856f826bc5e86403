# Run by CPack after it has made the Debian package (CPACK_POST_BUILD_SCRIPTS). CPack's
# Installed-Size counts more than the package installs; this gives the package the size of what it
# installs, counted as dpkg-gencontrol counts it: each file's size rounded up to a whole KiB, and one
# KiB for each folder and link. The package is unpacked and packed again with dpkg-deb, its files
# dated from the last commit.
find_program(DPKG_DEB dpkg-deb REQUIRED)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  get_filename_component(work "${package}" DIRECTORY)
  set(work "${work}/installed-size")
  file(REMOVE_RECURSE "${work}")
  execute_process(COMMAND ${DPKG_DEB} --raw-extract "${package}" "${work}" COMMAND_ERROR_IS_FATAL ANY)

  set(kib 0)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${work}" "${work}/*")
  foreach(entry IN LISTS entries)
    if(entry MATCHES "^DEBIAN(/|$)")
      continue()
    endif()
    if(IS_SYMLINK "${work}/${entry}" OR IS_DIRECTORY "${work}/${entry}")
      math(EXPR kib "${kib} + 1")
    else()
      file(SIZE "${work}/${entry}" bytes)
      math(EXPR kib "${kib} + (${bytes} + 1023) / 1024")
    endif()
  endforeach()

  file(READ "${work}/DEBIAN/control" control)
  string(REGEX REPLACE "Installed-Size: [0-9]+" "Installed-Size: ${kib}" control "${control}")
  file(WRITE "${work}/DEBIAN/control" "${control}")
  # Every file dated from the last commit, and dpkg-deb told the same time for its own members, so
  # that the same commit gives the same package.
  set(dated)
  if(CPACK_STUMPEX_SOURCE_DATE_EPOCH)
    execute_process(COMMAND find "${work}" -exec touch -h -d @${CPACK_STUMPEX_SOURCE_DATE_EPOCH} {} +
                    COMMAND_ERROR_IS_FATAL ANY)
    set(dated ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${CPACK_STUMPEX_SOURCE_DATE_EPOCH})
  endif()
  execute_process(COMMAND ${dated} ${DPKG_DEB} --root-owner-group --build "${work}" "${package}"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${work}")
  message(STATUS "Installed-Size of ${package}: ${kib} KiB")
endforeach()
