# The command that compiles a layer's code, taken from compile_commands.json (COMMANDS)
# and run in BUILD on a scratch source, and the scratch folder of the test.

# SCRATCH: $TMPDIR/<name>, emptied; fail() removes it and stops with `text`.
macro(tavrin_scratch name)
  if(NOT IS_DIRECTORY "$ENV{TMPDIR}")
    message(FATAL_ERROR "TMPDIR is not a folder: run through ctest")
  endif()
  set(SCRATCH "$ENV{TMPDIR}/${name}")
  file(REMOVE_RECURSE ${SCRATCH})
endmacro()

function(fail text)
  file(REMOVE_RECURSE ${SCRATCH})
  message(FATAL_ERROR "${text}")
endfunction()

# The arguments of the command that compiles `target`'s code, for compiling `source`.
function(command_of target source out)
  file(STRINGS ${COMMANDS} lines REGEX "\"command\": .* -o [^ ]*CMakeFiles/${target}\\.dir/")
  if(NOT lines)
    fail("no command in ${COMMANDS} builds ${target}")
  endif()
  list(GET lines 0 line)
  string(REGEX REPLACE "^ *\"command\": \"(.*)\",?$" "\\1" line "${line}")
  string(REPLACE "\\\"" "\"" line "${line}")
  string(REPLACE "\\\\" "\\" line "${line}")
  separate_arguments(args UNIX_COMMAND "${line}")
  set(result)
  set(skip OFF)
  foreach(a IN LISTS args)
    if(skip)
      set(skip OFF)
    elseif(a MATCHES "^-(o|c|MF|MT|MQ)$")
      set(skip ON)
    elseif(a STREQUAL "-include" AND line MATCHES "cmake_pch")
      set(skip ON) # the precompiled Qt headers: seconds to load, no part in finding ours
    elseif(NOT a MATCHES "^-(MD|MMD|Winvalid-pch)$")
      list(APPEND result "${a}")
    endif()
  endforeach()
  list(APPEND result -o /dev/null -c ${source} ${ARGN})
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# Compiles `source` with `target`'s command (and the further arguments given) in BUILD.
function(compile target source rc_var out_var)
  command_of(${target} ${source} cmd ${ARGN})
  execute_process(COMMAND ${cmd} WORKING_DIRECTORY ${BUILD}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${rc_var} ${rc} PARENT_SCOPE)
  set(${out_var} "${out}${err}" PARENT_SCOPE)
endfunction()


# The object library that builds LogicProcessor, of OBJECTS (target:folder, "|" or ";" apart).
function(logic_target_of objects out)
  string(REPLACE "|" ";" objects "${objects}")
  set(found "")
  foreach(pair IN LISTS objects)
    if(pair MATCHES "^(.+):LogicProcessor$")
      set(found ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(NOT found)
    fail("no object library builds LogicProcessor")
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
