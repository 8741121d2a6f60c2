# Installation: the program folder as build/bin holds it (programs, libraries and the
# run-time tree) under the prefix; desktop entries for Tavrin and Wendax with their
# icons, and the documentation folder, below a share folder; and a Debian package of
# the same (cpack -G DEB).
#
#   cmake --install build                    # /opt/tavrin, the entries in /usr/share
#   cmake --install build --prefix ~/tavrin  # any folder; the entries name it
#   cd build && cpack -G DEB                 # tavrin_<version>_<arch>.deb
#
# Under the package's prefix the files outside the program folder carry the package's
# names (tavrin.desktop, ...); under any other prefix names of their own
# (tavrin-<prefix>.desktop, ...): a second install never writes a file of the package.

if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX /opt/tavrin CACHE PATH "Program folder of an install" FORCE)
endif()
set(TAVRIN_PACKAGE_PREFIX /opt/tavrin CACHE PATH "Program folder of the Debian package")
set(TAVRIN_PACKAGE_MAINTAINER "Tavrin developers <tavrin@example.org>")

# The desktop entries, icons and documentation: where desktops look for them
# (absolute), or a folder below the prefix (relative).
set(TAVRIN_INSTALL_SHARE_DIR /usr/share CACHE STRING
  "Folder of the desktop entries, icons and documentation (applications/, icons/, doc/): absolute, or relative to the prefix")
# The programs that bind a service's port below 1024 and hand it on: they get the one
# capability to do so (scripts/grant-port-capability.sh; the package's postinst).
set(TAVRIN_PORT_PROGRAMS TavrinFtpServer TavrinTftpBind)

set(_programs Tavrin Wendax Spindal ostrakam-tool ${TAVRIN_PORT_PROGRAMS})
set(_libraries TavrinCore TavrinLogic ostrakam ostrakam_gige vistrel vistrel_frame pellor codepicture tavrin_allocmark)
foreach(t IN LISTS _programs _libraries)
  if(NOT TARGET ${t})
    message(FATAL_ERROR "install: target ${t} is missing")
  endif()
endforeach()
# What a package build needs built (the package test depends on it).
set(TAVRIN_INSTALLED_TARGETS ${_programs} ${_libraries} deploy_resources tavrin_translations wendax_translations
  TavrinFtpServerScript)

# Everything in the one folder, as in the build: the libraries are found beside the
# programs ($ORIGIN), and the programs find Conf, Skins and Language beside them.
install(TARGETS ${_programs} ${_libraries}
  RUNTIME DESTINATION .
  LIBRARY DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/src/ftpserver/TavrinFtpServer.py DESTINATION .)
# Conf, Skins, Documentations from the sources (the build folder's copies may hold what
# a run from the build wrote), Language as the build compiled it. No Log folder: logs go
# below the user's folders when the program folder is not writable.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/ DESTINATION .)
install(DIRECTORY ${TAVRIN_PROGRAM_DIR}/Language DESTINATION .)

# The desktop entries name the programs under the prefix of this install, which
# `cmake --install --prefix` may change: they are written when the install runs.
install(CODE "set(TAVRIN_INSTALL_IN \"${CMAKE_SOURCE_DIR}/cmake/install\")
set(TAVRIN_SHARE_DIR \"${TAVRIN_INSTALL_SHARE_DIR}\")
set(TAVRIN_PACKAGE_PREFIX \"${TAVRIN_PACKAGE_PREFIX}\")
set(TAVRIN_SCRATCH \"${CMAKE_BINARY_DIR}/install\")
set(TAVRIN_README \"${CMAKE_SOURCE_DIR}/README.md\")
set(TAVRIN_VERSION \"${PROJECT_VERSION}\")
set(TAVRIN_MAINTAINER \"${TAVRIN_PACKAGE_MAINTAINER}\")
include(\"${CMAKE_SOURCE_DIR}/cmake/install/ShareFiles.cmake\")")

# Installed into the live system by root (no DESTDIR): the port programs get their
# capability at once; the copy lost any the build gave them.
set(_grant "")
foreach(p IN LISTS TAVRIN_PORT_PROGRAMS)
  string(APPEND _grant " \"\${CMAKE_INSTALL_PREFIX}/$<TARGET_FILE_NAME:${p}>\"")
endforeach()
install(CODE "
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
    execute_process(COMMAND bash \"${CMAKE_SOURCE_DIR}/scripts/grant-port-capability.sh\" ${_grant})
  endif()
")

# The Debian package. Its scripts are made here with the package's prefix in them.
set(_debian ${CMAKE_BINARY_DIR}/debian)
set(TAVRIN_PACKAGE_PORT_PROGRAMS "")
foreach(p IN LISTS TAVRIN_PORT_PROGRAMS)
  string(APPEND TAVRIN_PACKAGE_PORT_PROGRAMS " ${p}")
endforeach()
string(STRIP "${TAVRIN_PACKAGE_PORT_PROGRAMS}" TAVRIN_PACKAGE_PORT_PROGRAMS)
configure_file(${CMAKE_SOURCE_DIR}/cmake/install/postinst.in ${_debian}/postinst @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavrin)
set(CPACK_PACKAGE_VENDOR "Tavrin developers")
set(CPACK_PACKAGE_CONTACT "${TAVRIN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tool set for smart code-reader cameras")
# Lines of the long description (at most 80 characters each).
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Tavrin discovers code-reader cameras, sets their addresses, shows their live"
  "pictures with the codes they read, edits and tunes their settings and runs the"
  "FTP, TFTP and NTP services they use. With Wendax (read results typed as"
  "keyboard input), Spindal (USB network adapter addresses) and simulated readers.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${TAVRIN_PACKAGE_PREFIX})
# The desktop entry and the icon lie outside the prefix: the package is staged with
# DESTDIR, the prefix its own whatever the build's install prefix is.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX ${TAVRIN_PACKAGE_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Programs and libraries stripped, their debug symbols in a package of their own
# (tavrin-dbgsym_<version>_<arch>.ddeb beside the package).
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The libraries the programs link, found by dpkg-shlibdeps; the project's own libraries
# lie beside them in the package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS .${TAVRIN_PACKAGE_PREFIX})
# What the programs run or load that no link names: the FTP server script's interpreter
# and library, the style sheet's SVG icons (Qt plugin), setcap for the postinst.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3, python3-pyftpdlib, libqt5svg5, libcap2-bin")
# Help's quick reference opens with xdg-open; fonts for the Chinese and Japanese texts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-wqy-microhei, fonts-ipafont-gothic")
# The NTP dialog serves the PC's time with chrony (it replaces other time services).
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "chrony")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${_debian}/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# gzip: a few seconds where xz takes a minute.
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
set(CPACK_THREADS 4)
include(CPack)
