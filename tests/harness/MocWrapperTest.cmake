# cmake -DCHECK=<cmake/CheckMocWrapper.cmake> -DTEMPLATE=<cmake/MocOwnHeaders.sh.in>
#       -DBUILD=<build folder> -DWRAPPER=<the build's moc> -DSHARD=<n> -DSHARDS=<count>
#       [-DREQUIRE=<pattern>|...] -DMOC=<Qt's moc> -DQT_INCLUDE=<dir> -DQT_MKSPEC=<dir> -P MocWrapperTest.cmake
# The build's moc gives plain moc's output for shard SHARD of the files of every
# target it runs on; shard 1 also checks that the check fails on a scratch tree whose
# slot sits under an #ifdef from a header outside the folders the build's moc keeps.
cmake_minimum_required(VERSION 3.20)
set(_scratch "$ENV{TMPDIR}/moc")
if(NOT IS_DIRECTORY "$ENV{TMPDIR}")
  message(FATAL_ERROR "TMPDIR is not a folder: run through ctest")
endif()
file(REMOVE_RECURSE "${_scratch}")

function(run_check infos out_rc out_text)
  if(infos STREQUAL "build")
    set(_what "-DBUILD=${BUILD}" "-DWRAPPER=${WRAPPER}" "-DSHARD=${SHARD}" "-DSHARDS=${SHARDS}"
      "-DREQUIRE=${REQUIRE}" "-DTESTS_DIR=${TESTS_DIR}")
  else()
    set(_what "-DINFOS=${infos}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} ${_what} "-DMOC=${MOC}" "-DOUT=${_scratch}/out" -P ${CHECK}
    RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
  set(${out_rc} ${_rc} PARENT_SCOPE)
  set(${out_text} "${_out}${_err}" PARENT_SCOPE)
endfunction()

run_check(build rc text)
if(NOT rc EQUAL 0 OR NOT text MATCHES "([1-9][0-9]*) file\\(s\\) of ([0-9]+) .*: the build's moc output is plain moc's")
  file(REMOVE_RECURSE "${_scratch}")
  message(FATAL_ERROR "the build's moc output is not plain moc's:\n${text}")
endif()
message(STATUS "${CMAKE_MATCH_1} of the build's ${CMAKE_MATCH_2} moc inputs compared")
if(NOT SHARD EQUAL 1)
  file(REMOVE_RECURSE "${_scratch}")
  return()
endif()

# Scratch: tree/Widget.h takes a slot from outside/feature.h; the wrapper keeps tree/ and Qt.
set(_tree "${_scratch}/tree")
set(_outside "${_scratch}/outside")
file(WRITE "${_outside}/feature.h" "#define SCRATCH_BUTTON 1\n")
file(WRITE "${_tree}/Widget.h" [=[
#include <QObject>
#include <feature.h>
class Widget : public QObject {
    Q_OBJECT
public slots:
    void refresh();
#ifdef SCRATCH_BUTTON
    void on_button_clicked();
#endif
};
]=])
set(TAVRIN_MOC_KEEP_1 "${QT_INCLUDE}")
set(TAVRIN_MOC_KEEP_2 "${_tree}/")
set(TAVRIN_MOC_KEEP_3 "${_tree}/")
set(TAVRIN_MOC_KEEP_4 "${QT_MKSPEC}")
set(TAVRIN_MOC_REAL "${MOC}")
configure_file("${TEMPLATE}" "${_scratch}/moc-own-headers" @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(WRITE "${_scratch}/AutogenInfo.json" "{
  \"QT_MOC_EXECUTABLE\": \"${_scratch}/moc-own-headers\",
  \"MOC_PREDEFS_FILE\": \"\",
  \"MOC_INCLUDES\": [\"${_tree}\", \"${_outside}\", \"${QT_INCLUDE}\", \"${QT_MKSPEC}\"],
  \"MOC_DEFINITIONS\": [],
  \"MOC_OPTIONS\": [],
  \"MOC_MACRO_NAMES\": [\"Q_OBJECT\"],
  \"HEADERS\": [[\"${_tree}/Widget.h\", \"MU\", \"X/moc_Widget.cpp\", null]],
  \"SOURCES\": []
}
")
run_check("${_scratch}/AutogenInfo.json" rc text)
file(REMOVE_RECURSE "${_scratch}")
if(rc EQUAL 0 OR NOT text MATCHES "tree/Widget.h: the build's moc output differs" OR NOT text MATCHES "names only plain moc.s has: on_button_clicked\\)")
  message(FATAL_ERROR "a slot the build's moc drops was not found (exit ${rc}):\n${text}")
endif()
