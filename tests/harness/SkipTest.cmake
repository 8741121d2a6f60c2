# cmake -DPROBE=<harness_probe> -DSOURCE=<source tree> -DBUILD=<build tree> -P SkipTest.cmake
# A Qt Test program run as every test is (cmake/QtTestRun.sh): a skip is not a
# pass, a skip names its reason, a failure or crash stays one, a program that ends
# with status 0 before Qt Test finished fails, a crash inside malloc is told at once.
# The last two with their positive controls: run as the runner used to run it, the
# probe is taken for a pass, and hangs. Then: every Qt Test program of the build runs
# through the runner, with 77 as its skip code.
cmake_minimum_required(VERSION 3.20)
set(_tmp "$ENV{TMPDIR}")
set(_list "${_tmp}/skips.txt")
set(_results "${_tmp}/probe.tap")
set(_failed "")

# env ; status the run must end with ; text its output must hold ; line the skip list must hold
# (a row that hangs fails at its limit)
set(_rows
  "PROBE_A=pass|0||"
  "PROBE_A=skip|0|Skipped in probe:|skipped: probe: a(): reason-a"
  "PROBE_A=skip,PROBE_B=skip|77|NOT RUN: every test function of probe skipped|not run: probe: b(r2): reason-b"
  "PROBE_INIT=skip|77|probe: initTestCase(): reason-init|not run: probe: initTestCase(): reason-init"
  "PROBE_A=xfail,PROBE_B=skip|0||skipped: probe: b(r1): reason-b"
  "PROBE_A=noreason|1|FAIL: a skip must name its reason|probe: a(): (no reason given)"
  "PROBE_A=fail,PROBE_B=skip|1||"
  "PROBE_FAILS=77|1||"
  "PROBE_CRASH=1|signal|CRASH: probe died of signal 6 (SIGABRT)|"
  "PROBE_EXIT=0|1|FAIL: probe ended with status 0 before Qt Test finished|"
  "PROBE_CRASH=malloc|signal|CRASH: probe died of signal 11 (SIGSEGV), in the test function after initTestCase()|")
foreach(_row IN LISTS _rows)
  string(REPLACE "|" ";" _f "${_row}")
  list(GET _f 0 _env)
  list(GET _f 1 _want)
  list(GET _f 2 _text)
  list(GET _f 3 _line)
  string(REPLACE "," ";" _env "${_env}")
  file(REMOVE "${_list}")
  foreach(_v IN LISTS _env)
    string(REGEX MATCH "^[^=]+" _k "${_v}")
    string(REGEX REPLACE "^[^=]+=" "" _value "${_v}")
    set(ENV{${_k}} "${_value}")
  endforeach()
  set(ENV{TAVRIN_SKIP_LIST} "${_list}")
  execute_process(COMMAND sh ${SOURCE}/cmake/QtTestRun.sh probe ${_results} ${PROBE}
    RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err TIMEOUT 300)
  foreach(_v IN LISTS _env)
    string(REGEX MATCH "^[^=]+" _k "${_v}")
    unset(ENV{${_k}})
  endforeach()
  set(_ok TRUE)
  if(_want STREQUAL "signal")
    if(_rc MATCHES "^[0-9]+$" OR _rc MATCHES "timeout")
      set(_ok FALSE) # a crash is told as a crash, not as a status, and at once
    endif()
  elseif(NOT _rc STREQUAL _want)
    set(_ok FALSE)
  endif()
  if(_text)
    string(FIND "${_out}" "${_text}" _at)
    if(_at EQUAL -1)
      set(_ok FALSE)
    endif()
  endif()
  set(_skips "")
  if(EXISTS "${_list}")
    file(READ "${_list}" _skips)
  endif()
  if(_line)
    string(FIND "${_skips}" "${_line}" _at)
    if(_at EQUAL -1)
      set(_ok FALSE)
    endif()
  endif()
  if(EXISTS "${_results}" OR EXISTS "${_results}.crash")
    set(_ok FALSE) # the results and the crash trace are the runner's to remove
  endif()
  if(NOT _ok)
    string(APPEND _failed "row ${_row}: status ${_rc} (want ${_want})\n--- output\n${_out}${_err}--- skip list\n${_skips}\n")
  endif()
endforeach()
file(REMOVE "${_list}")

# The crash trace names the frames: one in malloc, under the probe's test function.
set(ENV{PROBE_CRASH} malloc)
execute_process(COMMAND sh ${SOURCE}/cmake/QtTestRun.sh probe ${_results} ${PROBE}
  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err TIMEOUT 300)
unset(ENV{PROBE_CRASH})
if(NOT _out MATCHES "malloc" OR NOT _out MATCHES "harness_probe")
  string(APPEND _failed "the crash inside malloc: no frame of malloc and the probe in\n${_out}${_err}\n")
endif()

# Positive controls. The early end: the probe ends with status 0, its results
# without the plan line; as the runner read them before, a pass.
set(ENV{PROBE_EXIT} 0)
execute_process(COMMAND ${PROBE} -o ${_results},tap RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_QUIET TIMEOUT 300)
unset(ENV{PROBE_EXIT})
set(_plan "")
if(EXISTS "${_results}")
  file(STRINGS "${_results}" _plan REGEX "^1\\.\\.[0-9]+")
endif()
file(REMOVE "${_results}")
if(NOT _rc STREQUAL "0" OR _plan)
  string(APPEND _failed "control: the early end was status ${_rc}, plan '${_plan}'\n")
endif()
# The crash inside malloc under Qt Test's own crash handler: the program hangs.
execute_process(COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/QtHandlerHangs.sh ${PROBE} ${_tmp}
  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err TIMEOUT 300)
if(NOT _rc STREQUAL "0")
  string(APPEND _failed "control: under Qt Test's crash handler the crash inside malloc did not hang (${_rc}):\n${_out}${_err}\n")
endif()

# Every test program built by tavrin_add_test runs through the runner, skip code 77.
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${BUILD} --show-only=json-v1
  RESULT_VARIABLE _rc OUTPUT_VARIABLE _json ERROR_QUIET)
if(NOT _rc EQUAL 0)
  string(APPEND _failed "ctest --show-only failed: ${_rc}\n")
else()
  string(JSON _n LENGTH "${_json}" tests)
  math(EXPR _last "${_n} - 1")
  set(_programs 0)
  foreach(_i RANGE ${_last})
    string(JSON _t GET "${_json}" tests ${_i})
    string(JSON _name GET "${_t}" name)
    string(JSON _cmd ERROR_VARIABLE _none GET "${_t}" command)
    if(NOT _cmd MATCHES "\"([^\"]*/tests/bin/[^\"]+)\"")
      continue() # scripts, fuzz targets and tools are no Qt Test programs
    endif()
    set(_exe "${CMAKE_MATCH_1}")
    if(EXISTS "${_exe}")
      file(STRINGS "${_exe}" _qtest REGEX "libQt5Test\\.so" LIMIT_COUNT 1)
      if(NOT _qtest)
        continue() # a plain program that checks itself and says so by its exit status
      endif()
    endif()
    string(JSON _props GET "${_t}" properties)
    set(_code "")
    if(_props MATCHES "\"SKIP_RETURN_CODE\"[^}]*\"value\" *: *([0-9]+)")
      set(_code ${CMAKE_MATCH_1})
    endif()
    if(NOT _cmd MATCHES "\"--qtest\"" OR NOT _code STREQUAL "77")
      string(APPEND _failed "${_name}: not run through cmake/QtTestRun.sh with skip code 77\n")
    endif()
    math(EXPR _programs "${_programs} + 1")
  endforeach()
  if(_programs LESS 100)
    string(APPEND _failed "only ${_programs} test programs found in ${BUILD}\n")
  endif()
endif()

if(_failed)
  message(FATAL_ERROR "${_failed}")
endif()
