# Run by the install: the files outside the program folder, below TAVRIN_SHARE_DIR
# (absolute, or relative to the prefix): the desktop entries of Tavrin and Wendax with
# their icons, and the documentation folder (README, copyright, changelog). The install
# under the package's prefix names them as the package does (tavrin, wendax); one under
# any other prefix gives them names of its own (tavrin-<prefix>, "Tavrin (<prefix>)"),
# so that it never writes a file of the package.
# In: TAVRIN_INSTALL_IN (the templates), TAVRIN_SHARE_DIR, TAVRIN_PACKAGE_PREFIX,
# TAVRIN_SCRATCH (a folder for made files), TAVRIN_README, TAVRIN_VERSION,
# TAVRIN_MAINTAINER.

get_filename_component(_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
get_filename_component(_package "${TAVRIN_PACKAGE_PREFIX}" ABSOLUTE)
if(_prefix STREQUAL _package)
  set(_suffix "")
  set(_where "")
else()
  string(REGEX REPLACE "[^A-Za-z0-9]+" "-" _tag "${_prefix}")
  string(REGEX REPLACE "^-+|-+$" "" _tag "${_tag}")
  if(_tag STREQUAL "")
    set(_tag "root")
  endif()
  set(_suffix "-${_tag}")
  # A name is a string of the entry: a backslash doubles, a line break or tab goes.
  string(REPLACE "\\" "\\\\" _shown "${_prefix}")
  foreach(_c "\n" "\r" "\t")
    string(REPLACE "${_c}" " " _shown "${_shown}")
  endforeach()
  set(_where " (${_shown})")
endif()

set(_dir "${TAVRIN_SHARE_DIR}")
if(NOT IS_ABSOLUTE "${_dir}")
  set(_dir "${CMAKE_INSTALL_PREFIX}/${_dir}")
endif()
# Installs run at once (a package build beside an install) each make their own files.
string(RANDOM LENGTH 12 _run)
set(_made "${TAVRIN_SCRATCH}/share-${_run}")
file(MAKE_DIRECTORY "${_made}")

foreach(_program Tavrin Wendax)
  string(TOLOWER "${_program}" _name)
  # Exec: the path in double quotes, where " ` $ and \ take a backslash; the entry's
  # string level then doubles every backslash, and a field code's % doubles.
  set(_exec "${CMAKE_INSTALL_PREFIX}/${_program}")
  string(REPLACE "\\" "\\\\" _exec "${_exec}")
  foreach(_c "\"" "`" "$")
    string(REPLACE "${_c}" "\\${_c}" _exec "${_exec}")
  endforeach()
  string(REPLACE "\\" "\\\\" _exec "${_exec}")
  string(REPLACE "%" "%%" _exec "${_exec}")
  set(TAVRIN_DESKTOP_EXEC "\"${_exec}\"")
  set(TAVRIN_DESKTOP_NAME "${_program}${_where}")
  set(TAVRIN_DESKTOP_ICON "${_name}${_suffix}")
  configure_file("${TAVRIN_INSTALL_IN}/${_name}.desktop.in" "${_made}/${_name}${_suffix}.desktop" @ONLY)
  file(INSTALL DESTINATION "${_dir}/applications" TYPE FILE
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    FILES "${_made}/${_name}${_suffix}.desktop")
  file(INSTALL DESTINATION "${_dir}/icons/hicolor/scalable/apps" TYPE FILE
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    RENAME "${_name}${_suffix}.svg" FILES "${TAVRIN_INSTALL_IN}/${_name}.svg")
endforeach()

# The changelog as Debian keeps it: compressed the most, without a time stamp.
configure_file("${TAVRIN_INSTALL_IN}/changelog.in" "${_made}/changelog" @ONLY)
execute_process(COMMAND gzip -9nc "${_made}/changelog" OUTPUT_FILE "${_made}/changelog.gz" RESULT_VARIABLE _gzip)
if(NOT _gzip EQUAL 0)
  message(FATAL_ERROR "install: gzip failed on the changelog (${_gzip})")
endif()
file(INSTALL DESTINATION "${_dir}/doc/tavrin${_suffix}" TYPE FILE
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  FILES "${TAVRIN_README}" "${TAVRIN_INSTALL_IN}/copyright" "${_made}/changelog.gz")
file(REMOVE_RECURSE "${_made}")

# The package's own notes for lintian (its layout below /opt).
if(_suffix STREQUAL "")
  file(INSTALL DESTINATION "${_dir}/lintian/overrides" TYPE FILE
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    RENAME tavrin FILES "${TAVRIN_INSTALL_IN}/lintian-overrides")
endif()
