# Runs cmake/CheckLayers.cmake on the real trees of src/gui, src/platform, src/common,
# src/vistrel and src/pellor (must pass)
# and on small trees that each hold one fault against the layers or the sub-folder order
# (each must fail, naming the file, its line and the fault); each way of writing an
# include (Spellings.cmake) is refused for a higher layer and passes for an allowed one.
cmake_minimum_required(VERSION 3.20)
include(${RULES})
include(${CMAKE_CURRENT_LIST_DIR}/Spellings.cmake)
string(REPLACE ";" "|" layers "${TAVRIN_LAYERS}")
string(REPLACE ";" "|" logic "${TAVRIN_LOGIC_FOLDERS}")
string(REPLACE ";" "|" sublayers "${TAVRIN_SUBLAYERS}")
set(gui_folders)
foreach(entry IN LISTS TAVRIN_LAYERS)
  string(REGEX REPLACE ":.*" "" folder "${entry}")
  list(APPEND gui_folders ${folder})
endforeach()
string(REPLACE ";" "|" forbid "${gui_folders}")

function(run_check root widgets result_var output_var)
  execute_process(COMMAND ${CMAKE_COMMAND} "-DROOT=${root}" "-DLAYERS=${layers}" "-DLOGIC=${logic}"
                          "-DSUBLAYERS=${sublayers}" "-DWIDGETS_DIR=${widgets}" -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result_var} ${rc} PARENT_SCOPE)
  set(${output_var} "${out}${err}" PARENT_SCOPE)
endfunction()

# The platform libraries' check: nothing of src/gui.
function(run_platform_check root result_var output_var)
  execute_process(COMMAND ${CMAKE_COMMAND} "-DROOT=${root}" "-DFORBID=${forbid}" -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result_var} ${rc} PARENT_SCOPE)
  set(${output_var} "${out}${err}" PARENT_SCOPE)
endfunction()

run_check(${TREE} "" rc out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the tree breaks its own layers:\n${out}")
endif()
string(REPLACE "|" ";" below "${BELOW}")
foreach(root IN ITEMS ${PLATFORM} ${below})
  run_platform_check(${root} rc out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${root} includes the GUI:\n${out}")
  endif()
endforeach()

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
  "widget module path in utils|Utils/A.h|#include <QtWidgets/qwidget.h>|uses no Qt Widgets"
  "logic sub-folder back edge|LogicProcessor/Core/A.cpp|#include \"LogicProcessor/Acquisition/B.h\"|LogicProcessor/Core may use only LogicProcessor/.Results,Core.\\)"
  "framework includes a page|UnitCentralWidget/Framework/A.cpp|#include \"UnitCentralWidget/Pages/B.h\"|UnitCentralWidget/Framework may use only UnitCentralWidget/.Dialogs,Controls,Groups,Light,Framework.\\)"
  "a page includes the unit's root|UnitCentralWidget/Pages/A.h|#include \"UnitCentralWidget/CentralWidget.h\"|may use only UnitCentralWidget/.Dialogs,Controls,Groups,Light,Framework,Pages.\\)"
  "utils root includes its sub-folder|Utils/A.cpp|#include \"Utils/TimeService/B.h\"|Utils/. may use only Utils/.\\.."
  "component sub-folder back edge|UIComponent/Modal/A.cpp|#include \"UIComponent/Services/B.h\"|UIComponent/Modal may use only UIComponent/.Dialogs,Modal.\\)"
  "include of an undeclared sub-folder|LogicProcessor/MultiConfig/A.cpp|#include \"LogicProcessor/Network/B.h\"|MultiConfig may use only"
  "undeclared sub-folder|LogicProcessor/Network/A.cpp|#include \"LogicProcessor/Core/B.h\"|LogicProcessor/Network: not placed in the order of LogicProcessor"
  "sub-folders without an order|UnitDeviceList/Rows/A.cpp|#include \"Utils/B.h\"|UnitDeviceList/Rows: UnitDeviceList has sub-folders but no order"
  "root files not placed|LogicProcessor/A.cpp|#include \"Utils/B.h\"|LogicProcessor: root files, but \".\" is not placed"
  "logic climbs to the main window|LogicProcessor/Core/A.cpp|#include \"../../UnitMainWindow/B.h\"|without \\., \\.\\. or //"
  "climb inside a folder|UIComponent/Widgets/A.h|#include \"UIComponent/../UnitVideoDisplay/B.h\"|without \\., \\.\\. or //"
  "logic includes from its own folder|LogicProcessor/Core/A.cpp|#include \"./UnitMainWindow/B.h\"|without \\., \\.\\. or //"
  "dot and double slash|LogicProcessor/Core/A.cpp|#include \".//UnitMainWindow/B.h\"|without \\., \\.\\. or //"
  "double slash after the layer|LogicProcessor/Core/A.cpp|#include \"LogicProcessor//Acquisition/B.h\"|without \\., \\.\\. or //"
  "dot segment after the layer|Utils/A.cpp|#include \"Utils/./../LogicProcessor/B.h\"|without \\., \\.\\. or //"
  "hidden folder|Utils/A.cpp|#include \".UnitMainWindow/B.h\"|without \\., \\.\\. or //"
  "absolute path|Utils/A.cpp|#include \"/src/gui/UnitMainWindow/B.h\"|without \\., \\.\\. or //"
  "angle brackets with a dot|LogicProcessor/Core/A.cpp|#include <./UnitMainWindow/B.h>|without \\., \\.\\. or //"
  "hpp file|LogicProcessor/Core/A.hpp|#include \"UnitMainWindow/B.h\"|may not use UnitMainWindow"
  "cc file|Utils/A.cc|#include \"UIComponent/B.h\"|may not use UIComponent"
  "inl file|UIComponent/Widgets/A.inl|#include \"UnitVideoDisplay/B.h\"|may not use UnitVideoDisplay"
  "inc file|LogicProcessor/Results/A.inc|#include \"UIComponent/B.h\"|may not use UIComponent"
  "hxx file|Utils/TimeService/A.hxx|#include \"LogicProcessor/B.h\"|may not use LogicProcessor"
  "tcc file|LogicProcessor/Images/A.tcc|#include \"UnitDeviceList/B.h\"|may not use UnitDeviceList"
  "ipp file|UnitDeviceList/A.ipp|#include \"UnitCentralWidget/B.h\"|may not use UnitCentralWidget"
  "c file|Utils/A.c|#include \"UnitMainWindow/B.h\"|may not use UnitMainWindow"
  "def file|LogicProcessor/Core/A.def|#include \"UIComponent/B.h\"|may not use UIComponent"
  "macro from elsewhere|LogicProcessor/Core/A.cpp|#include TAVRIN_ELSEWHERE_H|through the macro TAVRIN_ELSEWHERE_H"
  "function-like macro|LogicProcessor/Core/A.cpp|#include TAVRIN_PATH(B)|through the macro TAVRIN_PATH")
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
  # An include fault names the line; a placement fault the folder.
  if(text MATCHES "^ *# *include" AND NOT fault MATCHES "not placed|no order")
    set(where "${file}:2: includes")
  else()
    string(REGEX REPLACE "/[^/]*$" "" where "${file}")
  endif()
  if(rc EQUAL 0 OR NOT out MATCHES "${where}" OR NOT out MATCHES "${fault}")
    file(REMOVE_RECURSE ${SCRATCH})
    message(FATAL_ERROR "case '${name}' was not refused as expected (exit ${rc}):\n${out}")
  endif()
endforeach()

# Each way of writing an include: refused for a higher layer, naming the line; the same
# writing of an allowed include passes.
# One file per writing (S<n>.cpp), all checked in one run.
foreach(inc IN ITEMS "UnitMainWindow/B.h" "Utils/B.h")
  set(root ${SCRATCH}/tree)
  file(REMOVE_RECURSE ${root})
  set(n 0)
  foreach(entry IN LISTS TAVRIN_INCLUDE_SPELLINGS)
    math(EXPR n "${n} + 1")
    tavrin_spelling("${entry}" "${inc}" name text line)
    file(WRITE ${root}/LogicProcessor/Core/S${n}.cpp "${text}")
  endforeach()
  run_check(${root} ${widgets} rc out)
  if(inc MATCHES "^Utils")
    if(NOT rc EQUAL 0)
      file(REMOVE_RECURSE ${SCRATCH})
      message(FATAL_ERROR "a writing of an allowed include was refused:\n${out}")
    endif()
    continue()
  endif()
  set(n 0)
  foreach(entry IN LISTS TAVRIN_INCLUDE_SPELLINGS)
    math(EXPR n "${n} + 1")
    tavrin_spelling("${entry}" "${inc}" name text line)
    if(rc EQUAL 0 OR NOT out MATCHES "LogicProcessor/Core/S${n}.cpp:${line}: includes UnitMainWindow/B.h .LogicProcessor may not use UnitMainWindow.")
      file(REMOVE_RECURSE ${SCRATCH})
      message(FATAL_ERROR "writing '${name}' was not refused as expected (exit ${rc}):\n${text}\n${out}")
    endif()
  endforeach()
endforeach()

# A file of a kind the check does not look for is read when a file of the tree includes it.
file(REMOVE_RECURSE ${root})
file(WRITE ${root}/LogicProcessor/Core/A.cpp "// fixture\n#include \"Rows.txt\"\n")
file(WRITE ${root}/LogicProcessor/Core/Rows.txt "// rows\n#include \"UnitVideoDisplay/B.h\"\n")
run_check(${root} ${widgets} rc out)
if(rc EQUAL 0 OR NOT out MATCHES "LogicProcessor/Core/Rows.txt:2: includes UnitVideoDisplay/B.h .LogicProcessor may not use UnitVideoDisplay.")
  file(REMOVE_RECURSE ${SCRATCH})
  message(FATAL_ERROR "a file included by a source was not read (exit ${rc}):\n${out}")
endif()

# A platform library that includes the GUI.
set(root ${SCRATCH}/platform)
file(REMOVE_RECURSE ${root})
file(WRITE ${root}/propertybrowser/src/a.cpp "// fixture\n#include \"UIComponent/Widgets/B.h\"\n")
file(WRITE ${root}/corvan/include/Corvan/B.h "#include \"Corvan/C.h\"\n#include <QString>\n")
run_platform_check(${root} rc out)
if(rc EQUAL 0 OR NOT out MATCHES "propertybrowser/src/a.cpp:2: includes UIComponent/Widgets/B.h .platform may use nothing of"
   OR out MATCHES "Corvan")
  file(REMOVE_RECURSE ${SCRATCH})
  message(FATAL_ERROR "a platform include of the GUI was not refused as expected (exit ${rc}):\n${out}")
endif()

# The other trees below the program: src/common, Vistrel and Pellor, each with a GUI
# include and a climb out of its include roots.
# folder | file | its text | the fault the message must name
set(below_cases
  "common|Frame.h|#include \"LogicProcessor/Device/RvDevice.h\"|Frame.h:2: includes LogicProcessor/Device/RvDevice.h .common may use nothing of"
  "vistrel|BayerEngine.inc|#include \"UnitVideoDisplay/B.h\"|BayerEngine.inc:2: includes UnitVideoDisplay/B.h .vistrel may use nothing of"
  "pellor|LogModule.cpp|#include \"../gui/Utils/Utils.h\"|LogModule.cpp:2: includes ../gui/Utils/Utils.h .an include names its folder from an include root, without"
  "common|Frame.hpp|#include \"./LogicProcessor/Device/RvDevice.h\"|Frame.hpp:2: includes ./LogicProcessor/Device/RvDevice.h .an include names its folder from an include root, without")
foreach(c IN LISTS below_cases)
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 folder)
  list(GET parts 1 file)
  list(GET parts 2 text)
  list(GET parts 3 fault)
  set(root ${SCRATCH}/${folder})
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/${file} "// fixture\n${text}\n")
  run_platform_check(${root} rc out)
  if(rc EQUAL 0 OR NOT out MATCHES "${fault}")
    file(REMOVE_RECURSE ${SCRATCH})
    message(FATAL_ERROR "${folder}: '${text}' was not refused as expected (exit ${rc}):\n${out}")
  endif()
endforeach()

# Allowed includes pass: downward, within a folder and down its sub-folder order, the
# main window's main.cpp.
set(root ${SCRATCH}/tree)
file(REMOVE_RECURSE ${root})
file(WRITE ${root}/UnitCentralWidget/Pages/A.cpp "#include \"UnitMultiConfig/B.h\"\n#include \"LogicProcessor/Core/C.h\"\n#include <QWidget>\n#include \"UnitCentralWidget/Framework/D.h\"\n#include \"UnitCentralWidget/Dialogs/E.h\"\n#include \"UnitCentralWidget/Pages/F.h\"\n")
file(WRITE ${root}/UnitCentralWidget/CentralWidget.cpp "#include \"UnitCentralWidget/Pages/A.h\"\n#include \"UnitCentralWidget/CentralWidget.h\"\n")
file(WRITE ${root}/LogicProcessor/Device/A.cpp "#include \"LogicProcessor/Core/B.h\"\n#include \"Utils/C.h\"\n#include <QImage>\n#include \"LogicProcessor/Results/D.h\"\n#include \"LogicProcessor/Device/E.h\"\n")
file(WRITE ${root}/Utils/TimeService/A.cpp "#include \"Utils/Utils.h\"\n#include \"Utils/TimeService/B.h\"\n")
file(WRITE ${root}/UnitDeviceList/A.cpp "#include \"UnitDeviceList/B.h\"\n#include \"UnitDeviceIPConfig/C.h\"\n")
file(WRITE ${root}/main.cpp "#include \"UnitMainWindow/MainWindow.h\"\n")
# Includes in comments and strings are none; a file that includes one of another kind.
file(WRITE ${root}/LogicProcessor/Core/Notes.cpp "// #include \"UnitMainWindow/B.h\"\n/* #include \"UIComponent/B.h\"\n#include \"UnitVideoDisplay/B.h\" */\nstatic const char* s = \"#include <UIComponent/B.h>\";\nstatic const char* r = R\"(\n#include \"UnitVideoDisplay/B.h\"\n)\";\n#include \"Rows.txt\"\n")
file(WRITE ${root}/LogicProcessor/Core/Rows.txt "#include \"Utils/B.h\"\n")
run_check(${root} ${widgets} rc out)
file(REMOVE_RECURSE ${SCRATCH})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "allowed includes were refused:\n${out}")
endif()
