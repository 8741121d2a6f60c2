# cmake -DRULES=<cmake/TavrinLayers.cmake> -DGENERATOR=<generator> -DMAKE=<its build program>
#       -P LayerRerunTest.cmake
# The build re-runs the layer check when a file arrives or changes, of whatever kind:
# a scratch project whose only target waits for tavrin_check_layers over a scratch tree
# is built once, then again after each change. A change that includes a higher layer
# must fail the next build; the tree put right (or an allowed new file) builds again.
cmake_minimum_required(VERSION 3.20)
if(NOT IS_DIRECTORY "$ENV{TMPDIR}")
  message(FATAL_ERROR "TMPDIR is not a folder: run through ctest")
endif()
set(SCRATCH "$ENV{TMPDIR}/rerun")
set(tree ${SCRATCH}/tree)
set(bin ${SCRATCH}/build)
file(REMOVE_RECURSE ${SCRATCH})
file(WRITE ${tree}/Utils/Utils.h "#pragma once\n")
file(WRITE ${tree}/LogicProcessor/Core/A.cpp "#include \"Utils/Utils.h\"\n#include \"LogicProcessor/Core/Table.inc\"\n")
file(WRITE ${tree}/LogicProcessor/Core/Table.inc "// rows\n")
file(WRITE ${SCRATCH}/src/CMakeLists.txt "cmake_minimum_required(VERSION 3.20)
project(rerun NONE)
include(${RULES})
add_custom_target(app ALL)
tavrin_check_layers(TARGET app ROOT ${tree})
")

function(fail text)
  file(REMOVE_RECURSE ${SCRATCH})
  message(FATAL_ERROR "${text}")
endfunction()

# Builds the scratch project; `want` 0: must pass, else must fail naming `fault`.
function(build_expect what want fault)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${bin}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(want EQUAL 0 AND NOT rc EQUAL 0)
    fail("${what}: the build failed:\n${out}${err}")
  elseif(NOT want EQUAL 0 AND (rc EQUAL 0 OR NOT "${out}${err}" MATCHES "${fault}"))
    fail("${what}: the build did not fail on the layers (exit ${rc}):\n${out}${err}")
  endif()
endfunction()

execute_process(COMMAND ${CMAKE_COMMAND} -S ${SCRATCH}/src -B ${bin} -G ${GENERATOR}
  -DCMAKE_MAKE_PROGRAM=${MAKE} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("the scratch project does not configure:\n${out}${err}")
endif()
build_expect("the first build" 0 "")

# name | file | its text | old time stamp (a file moved in from elsewhere keeps its own)
set(rows
  "new hpp|LogicProcessor/Core/B.hpp|#include \"UnitMainWindow/W.h\"|"
  "new inc|LogicProcessor/Results/B.inc|#include \"UIComponent/W.h\"|"
  "new cc|Utils/B.cc|#include \"LogicProcessor/W.h\"|"
  "new tcc|LogicProcessor/Images/B.tcc|#include \"UnitVideoDisplay/W.h\"|"
  "new h moved in with an old time|LogicProcessor/Device/B.h|#include \"UnitDeviceList/W.h\"|old"
  "new cpp moved in with an old time|Utils/B.cpp|#include \"UnitMainWindow/W.h\"|old"
  "changed inc|LogicProcessor/Core/Table.inc|#include \"UnitCentralWidget/W.h\"|"
  "file of another kind a source includes|LogicProcessor/Core/Table.inc|#include \"Rows.txt\"|")
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" parts "${row}")
  list(GET parts 0 name)
  list(GET parts 1 file)
  list(GET parts 2 text)
  list(GET parts 3 old)
  set(fault "${file}:1: includes")
  if(name MATCHES "another kind")
    # The included file's own change must re-run the check too: first allowed, then not.
    file(WRITE ${tree}/LogicProcessor/Core/Rows.txt "#include \"Utils/Utils.h\"\n")
    file(WRITE ${tree}/${file} "${text}\n")
    build_expect("${name} (allowed)" 0 "")
    file(WRITE ${tree}/LogicProcessor/Core/Rows.txt "#include \"UnitMainWindow/W.h\"\n")
    set(file LogicProcessor/Core/Rows.txt)
    set(fault "Rows.txt:1: includes UnitMainWindow")
  else()
    if(EXISTS ${tree}/${file})
      file(READ ${tree}/${file} before)
    else()
      set(before "")
    endif()
    file(WRITE ${tree}/${file} "${text}\n")
  endif()
  if(old)
    execute_process(COMMAND touch -d "2001-01-01 00:00" ${tree}/${file} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      fail("cannot set the time of ${file}")
    endif()
  endif()
  build_expect("${name}" 1 "${fault}")
  # Put right: the next build passes.
  if(name MATCHES "another kind")
    file(WRITE ${tree}/${file} "// rows\n")
  elseif(before STREQUAL "")
    file(REMOVE ${tree}/${file})
  else()
    file(WRITE ${tree}/${file} "${before}")
  endif()
  build_expect("${name}, put right" 0 "")
endforeach()

# An allowed new file of a kind not seen before builds.
file(WRITE ${tree}/LogicProcessor/Core/C.ixx "#include \"Utils/Utils.h\"\n")
build_expect("an allowed new file" 0 "")
file(REMOVE_RECURSE ${SCRATCH})
