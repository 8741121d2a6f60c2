# Runs cmake/CheckLayers.cmake on the real tree (must pass) and on small trees that
# each hold one include against the layers (each must fail, naming the file).
cmake_minimum_required(VERSION 3.20)
include(${RULES})
string(REPLACE ";" "|" layers "${TAVRIN_LAYERS}")
string(REPLACE ";" "|" logic "${TAVRIN_LOGIC_FOLDERS}")

function(run_check root widgets result_var output_var)
  execute_process(COMMAND ${CMAKE_COMMAND} "-DROOT=${root}" "-DLAYERS=${layers}" "-DLOGIC=${logic}"
                          "-DWIDGETS_DIR=${widgets}" -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result_var} ${rc} PARENT_SCOPE)
  set(${output_var} "${out}${err}" PARENT_SCOPE)
endfunction()

run_check(${TREE} "" rc out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the tree breaks its own layers:\n${out}")
endif()

# The scratch trees go below the test's own temporary folder.
set(SCRATCH "$ENV{TMPDIR}/layers")
if(NOT IS_DIRECTORY "$ENV{TMPDIR}")
  message(FATAL_ERROR "TMPDIR is not a folder: run through ctest")
endif()

# A stand-in Qt Widgets include folder: the check only reads its file names.
set(widgets ${SCRATCH}/QtWidgets)
file(REMOVE_RECURSE ${SCRATCH})
file(WRITE ${widgets}/QWidget "")
file(WRITE ${widgets}/qwidget.h "")

# name | file | its text | the fault the message must name
set(cases
  "logic includes a unit|LogicProcessor/Device/A.cpp|#include \"UnitCentralWidget/Pages/B.h\"|may not use UnitCentralWidget"
  "logic includes UIComponent|LogicProcessor/Images/A.cpp|#include \"UIComponent/Modal/B.h\"|may not use UIComponent"
  "utils includes logic|Utils/A.cpp|#include \"LogicProcessor/Core/B.h\"|may not use LogicProcessor"
  "component includes a unit|UIComponent/Widgets/A.h|  #  include \"UnitVideoDisplay/B.h\"|may not use UnitVideoDisplay"
  "unit against the unit order|UnitMultiConfig/A.cpp|#include \"UnitCentralWidget/Controls/B.h\"|may not use UnitCentralWidget"
  "unit includes the main window|UnitVideoDisplay/A.cpp|#include \"UnitMainWindow/B.h\"|may not use UnitMainWindow"
  "widget header in logic|LogicProcessor/Core/A.cpp|#include <QWidget>|uses no Qt Widgets"
  "widget module path in utils|Utils/A.h|#include <QtWidgets/qwidget.h>|uses no Qt Widgets")
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 name)
  list(GET parts 1 file)
  list(GET parts 2 text)
  list(GET parts 3 fault)
  set(root ${SCRATCH}/tree)
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/${file} "// fixture\n${text}\n")
  run_check(${root} ${widgets} rc out)
  if(rc EQUAL 0 OR NOT out MATCHES "${file}" OR NOT out MATCHES "${fault}")
    file(REMOVE_RECURSE ${SCRATCH})
    message(FATAL_ERROR "case '${name}' was not refused as expected (exit ${rc}):\n${out}")
  endif()
endforeach()

# Allowed includes pass: downward, within a folder, the main window's main.cpp.
set(root ${SCRATCH}/tree)
file(REMOVE_RECURSE ${root})
file(WRITE ${root}/UnitCentralWidget/Pages/A.cpp "#include \"UnitMultiConfig/B.h\"\n#include \"LogicProcessor/Core/C.h\"\n#include <QWidget>\n")
file(WRITE ${root}/LogicProcessor/Device/A.cpp "#include \"LogicProcessor/Core/B.h\"\n#include \"Utils/C.h\"\n#include <QImage>\n")
file(WRITE ${root}/main.cpp "#include \"UnitMainWindow/MainWindow.h\"\n")
run_check(${root} ${widgets} rc out)
file(REMOVE_RECURSE ${SCRATCH})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "allowed includes were refused:\n${out}")
endif()
