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

function(run_check out_rc out_text)
  execute_process(COMMAND ${CMAKE_COMMAND} "-DTREE=${TREE}" "-DRULES=${RULES}" "-DOBJECTS=${OBJECTS}" ${ARGN}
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
