# cmake -DCHECK=<cmake/CheckLayerDeps.cmake> -DCOMMANDS=<compile_commands.json> -DBUILD=<build>
#       -DNINJA=<ninja> -DTREE=<src/gui> -DRULES=<cmake/TavrinLayers.cmake>
#       -DOBJECTS=<target:folder|...> -P LayerDepsTest.cmake
# What the compiler opened keeps the layers: the check of the dependency records passes
# on the build, and it refuses probes of the logic layer that the compiler lets through
# (they compile with the logic layer's own command): a `..` path from the file's own
# folder, a macro chosen under `#if` and an include after a raw string with a delimiter,
# each naming a header of UIComponent. The same probes naming a header of Utils pass.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/CompileCommand.cmake)
tavrin_scratch(deps)

# The check on TREE and OBJECTS, or on the tree and objects of `check_tree`, `check_objects`.
function(run_check out_rc out_text)
  set(tree "${TREE}")
  set(objects "${OBJECTS}")
  if(DEFINED check_tree)
    set(tree "${check_tree}")
    set(objects "${check_objects}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} "-DTREE=${tree}" "-DRULES=${RULES}" "-DOBJECTS=${objects}" ${ARGN}
                          -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${out_rc} ${rc} PARENT_SCOPE)
  set(${out_text} "${out}${err}" PARENT_SCOPE)
endfunction()

# The build as it stands.
run_check(rc out "-DBUILD=${BUILD}" "-DNINJA=${NINJA}")
if(NOT rc EQUAL 0 OR NOT out MATCHES "layers kept by what the compiler opened: [1-9]")
  fail("the build's dependency records do not pass:\n${out}")
endif()

logic_target_of("${OBJECTS}" logic_target)

# The probes sit in a folder of their own, as a file of LogicProcessor sits in its.
set(folder ${SCRATCH}/gui/LogicProcessor/Core)
file(MAKE_DIRECTORY ${folder})
set(cases
  "dotdot|#include \"@UP@\"\n"
  "macro under if|#if __cplusplus >= 201103L\n#define TAVRIN_PROBE \"@UP@\"\n#else\n#define TAVRIN_PROBE \"Utils/Utils.h\"\n#endif\n#include TAVRIN_PROBE\n"
  "after a raw string|static const char* const kProbe = R\"probe(\" )\" */ //)probe\"@SEMI@\n#include \"@UP@\"\n")
foreach(header "UIComponent/Dialogs/FramelessGeometry.h:1" "Utils/Utils.h:0")
  string(REGEX MATCH "^(.*):([01])$" _ "${header}")
  set(inc "${CMAKE_MATCH_1}")
  set(refused "${CMAKE_MATCH_2}")
  if(NOT EXISTS ${TREE}/${inc})
    fail("no ${TREE}/${inc}")
  endif()
  file(RELATIVE_PATH up ${folder} ${TREE}/${inc}) # ../../.. from the probe's own folder
  foreach(c IN LISTS cases)
    string(REGEX MATCH "^([^|]*)\\|(.*)$" _ "${c}")
    set(name "${CMAKE_MATCH_1}")
    string(REPLACE "@UP@" "${up}" text "${CMAKE_MATCH_2}")
    string(REPLACE "@SEMI@" ";" text "${text}")
    string(MAKE_C_IDENTIFIER "${name}" id)
    set(source ${folder}/${id}.cpp)
    set(depfile ${SCRATCH}/${id}.d)
    file(WRITE ${source} "// probe\n${text}")
    file(REMOVE ${depfile})
    compile(${logic_target} ${source} crc cout -MD -MF ${depfile})
    if(NOT crc EQUAL 0)
      fail("probe '${name}' of ${inc} does not compile in the logic layer, so it proves nothing:\n${text}\n${cout}")
    endif()
    run_check(rc out "-DDEPFILES=${depfile}:LogicProcessor")
    get_filename_component(real "${TREE}/${inc}" REALPATH)
    if(refused AND (rc EQUAL 0 OR NOT out MATCHES "opened ${real} \\(UIComponent\\)"))
      fail("probe '${name}' of ${inc} was not refused (exit ${rc}):\n${text}\n${out}")
    elseif(NOT refused AND NOT rc EQUAL 0)
      fail("probe '${name}' of ${inc} was refused:\n${text}\n${out}")
    endif()
    message(STATUS "probe '${name}' of ${inc}: ${out}")
  endforeach()
endforeach()
file(REMOVE_RECURSE ${SCRATCH})

# A header of the logic layer that only a higher layer includes: compiled there alone, its
# include of a higher layer would be judged as that layer's. Each header also compiles
# alone in its own layer (tavrin_layer_objects), where the same writings are refused: a
# scratch project of four layer folders built with the build's own functions, its header
# LogicProcessor/Core/Reach.h included only by UnitMainWindow/Main.cpp.
tavrin_scratch(deps_headers)
set(tree ${SCRATCH}/gui)
set(bin ${SCRATCH}/build)
get_filename_component(rules_dir ${RULES} DIRECTORY)
file(WRITE ${tree}/Utils/Utils.h "#pragma once\ninline int utilsValue() { return 1; }\n")
file(WRITE ${tree}/UIComponent/Face.h "#pragma once\nstruct Face { int side = 2; };\n")
file(WRITE ${tree}/UIComponent/Face.cpp "#include \"UIComponent/Face.h\"\nint faceSide() { return Face().side; }\n")
file(WRITE ${tree}/LogicProcessor/Core/Core.cpp "#include \"Utils/Utils.h\"\nint core() { return utilsValue(); }\n")
file(WRITE ${tree}/UnitMainWindow/Main.cpp "#include \"LogicProcessor/Core/Reach.h\"\nint mainWindow() { return 0; }\n")
file(WRITE ${tree}/Utils/Utils.cpp "#include \"Utils/Utils.h\"\n")
file(WRITE ${SCRATCH}/src/CMakeLists.txt "cmake_minimum_required(VERSION 3.20)
project(headers CXX)
include(${rules_dir}/TavrinHelpers.cmake)
include(${RULES})
add_library(Scratch SHARED)
tavrin_layer_objects(LIBRARY Scratch ROOT ${tree} FOLDERS Utils LogicProcessor UIComponent UnitMainWindow)
")
set(check_tree ${tree})
set(check_objects "Scratch_Utils:Utils|Scratch_LogicProcessor:LogicProcessor|Scratch_UIComponent:UIComponent|Scratch_UnitMainWindow:UnitMainWindow")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SCRATCH}/src -B ${bin} -G Ninja -DCMAKE_MAKE_PROGRAM=${NINJA}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("the scratch project does not configure:\n${out}${err}")
endif()

# name | Reach.h | refused by: "" passes, "compiler" (no such file), "deps" (the check)
set(face "UIComponent/Face.h")
set(rows
  "macro under if, named from the root|#if __cplusplus >= 201103L\n#define REACH \"@INC@\"\n#else\n#define REACH \"Utils/Utils.h\"\n#endif\n#include REACH\n|compiler"
  "after a raw string, named from the root|static const char* const kReach = R\"reach(\" )\" */ //)reach\"@SEMI@\n#include \"@INC@\"\n|compiler"
  "macro under if, .. from the header's folder|#if __cplusplus >= 201103L\n#define REACH \"@UP@\"\n#else\n#define REACH \"Utils/Utils.h\"\n#endif\n#include REACH\n|deps"
  "after a raw string, .. from the header's folder|static const char* const kReach = R\"reach(\" )\" */ //)reach\"@SEMI@\n#include \"@UP@\"\n|deps")
set(reach ${tree}/LogicProcessor/Core/Reach.h)
foreach(row IN LISTS rows)
  string(REGEX MATCH "^([^|]*)\\|(.*)\\|([a-z]*)$" _ "${row}")
  set(name "${CMAKE_MATCH_1}")
  set(pattern "${CMAKE_MATCH_2}")
  set(refused "${CMAKE_MATCH_3}")
  # The row's header, then the same writing naming a header of Utils: that one passes.
  foreach(target_header "${face}" "Utils/Utils.h")
    file(RELATIVE_PATH up ${tree}/LogicProcessor/Core ${tree}/${target_header})
    string(REPLACE "@INC@" "${target_header}" text "${pattern}")
    string(REPLACE "@UP@" "${up}" text "${text}")
    string(REPLACE "@SEMI@" ";" text "${text}")
    file(WRITE ${reach} "#pragma once\n${text}")
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${bin}
      RESULT_VARIABLE brc OUTPUT_VARIABLE bout ERROR_VARIABLE berr)
    set(crc 0)
    set(cout "")
    if(brc EQUAL 0)
      run_check(crc cout "-DBUILD=${bin}" "-DNINJA=${NINJA}")
    endif()
    if(target_header STREQUAL "Utils/Utils.h" OR refused STREQUAL "")
      if(NOT brc EQUAL 0 OR NOT crc EQUAL 0)
        fail("'${name}' naming ${target_header} was refused (build ${brc}, check ${crc}):\n${text}\n${bout}${berr}${cout}")
      endif()
    elseif(refused STREQUAL "compiler")
      if(brc EQUAL 0 OR NOT "${bout}${berr}" MATCHES "FAILED: [^\n]*Scratch_LogicProcessor\\.dir/[^\n]*Reach\\.h\\.cpp\\.o"
         OR NOT "${bout}${berr}" MATCHES "${face}: No such file")
        fail("'${name}': the header's own unit did not refuse it (build ${brc}):\n${text}\n${bout}${berr}")
      endif()
      message(STATUS "'${name}': refused by the compiler in the header's own layer")
    else()
      get_filename_component(real ${tree}/${face} REALPATH)
      if(NOT brc EQUAL 0)
        fail("'${name}' does not compile, so it proves nothing:\n${text}\n${bout}${berr}")
      endif()
      if(crc EQUAL 0 OR NOT cout MATCHES "layer_headers/LogicProcessor/Core/Reach\\.h\\.cpp\\.o \\(LogicProcessor\\) opened ${real} \\(UIComponent\\)")
        fail("'${name}' was not refused by what the header's own unit opened (exit ${crc}):\n${text}\n${cout}")
      endif()
      message(STATUS "'${name}': ${cout}")
    endif()
  endforeach()
endforeach()

# A header the build did not compile in its own layer (here one that came after the build)
# fails the check.
file(WRITE ${tree}/LogicProcessor/Core/Late.h "#pragma once\n")
run_check(crc cout "-DBUILD=${bin}" "-DNINJA=${NINJA}")
if(crc EQUAL 0 OR NOT cout MATCHES "Late\\.h was compiled by no object of LogicProcessor")
  fail("a header compiled by no object of its layer passed (exit ${crc}):\n${cout}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
