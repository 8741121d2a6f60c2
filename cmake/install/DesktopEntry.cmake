# Run by the install: writes the desktop entry for the program under this install's
# prefix. In: TAVRIN_DESKTOP_IN (the template), TAVRIN_DESKTOP_DIR (absolute, or
# relative to the prefix), TAVRIN_DESKTOP_SCRATCH (a folder for the made file).

# Exec: the path in double quotes, where " ` $ and \ take a backslash; the entry's
# string level then doubles every backslash.
set(_exec "${CMAKE_INSTALL_PREFIX}/Tavrin")
string(REPLACE "\\" "\\\\" _exec "${_exec}")
foreach(_c "\"" "`" "$")
  string(REPLACE "${_c}" "\\${_c}" _exec "${_exec}")
endforeach()
string(REPLACE "\\" "\\\\" _exec "${_exec}")
set(TAVRIN_DESKTOP_EXEC "\"${_exec}\"")

set(_dir "${TAVRIN_DESKTOP_DIR}")
if(NOT IS_ABSOLUTE "${_dir}")
  set(_dir "${CMAKE_INSTALL_PREFIX}/${_dir}")
endif()
# Installs run at once (a package build beside an install) each make their own file.
string(RANDOM LENGTH 12 _tag)
set(_made "${TAVRIN_DESKTOP_SCRATCH}/tavrin-${_tag}.desktop")
configure_file("${TAVRIN_DESKTOP_IN}" "${_made}" @ONLY)
file(INSTALL DESTINATION "${_dir}" TYPE FILE
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  RENAME tavrin.desktop FILES "${_made}")
file(REMOVE "${_made}")
