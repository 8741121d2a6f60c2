# Shared build helpers.

# Copy resources/ into the program folder so programs run from the build tree find
# Conf/, Skins/, Language/, Picture/ beside them; Log/ is created empty.
function(tavrin_deploy_resources)
  file(GLOB_RECURSE _res CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*)
  set(_outs)
  foreach(f IN LISTS _res)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/resources ${f})
    set(out ${TAVRIN_PROGRAM_DIR}/${rel})
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${f} ${out}
      DEPENDS ${f} VERBATIM)
    list(APPEND _outs ${out})
  endforeach()
  add_custom_target(deploy_resources ALL DEPENDS ${_outs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TAVRIN_PROGRAM_DIR}/Log)
endfunction()

# Add a subdirectory of every folder below `parent` that holds a CMakeLists.txt.
function(tavrin_add_subdirs parent)
  file(GLOB _dirs LIST_DIRECTORIES true ${parent}/*)
  list(SORT _dirs)
  foreach(d IN LISTS _dirs)
    if(IS_DIRECTORY ${d} AND EXISTS ${d}/CMakeLists.txt)
      add_subdirectory(${d})
    endif()
  endforeach()
endfunction()

# Precompiled headers (TAVRIN_PCH): the Qt and standard headers that most sources of
# the two big libraries and of the test programs include, parsed once per library and
# once for all test programs. Kept to what most sources use: a precompiled header is
# loaded whole by every source, and a large one costs more than the parse it saves.
# System headers only: a change to one of our headers rebuilds what it did before.
# -Winvalid-pch says when a target cannot use its header (it then parses as usual).
set(TAVRIN_PCH_STD <algorithm> <atomic> <cstdint> <cstring> <functional> <map> <memory>
  <mutex> <string> <thread> <vector>)
set(TAVRIN_PCH_QT_CORE <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo>
  <QList> <QMap> <QMetaType> <QMutex> <QObject> <QReadWriteLock> <QString> <QStringList>
  <QThread> <QVariant> <QVector>)
set(TAVRIN_PCH_QT_WIDGETS <QApplication> <QCheckBox> <QComboBox> <QDialog> <QFrame>
  <QGridLayout> <QHBoxLayout> <QImage> <QLabel> <QLineEdit> <QMouseEvent> <QPointer>
  <QPushButton> <QTimer> <QToolButton> <QVBoxLayout> <QWidget>)
function(tavrin_precompile_headers target)
  if(TAVRIN_PCH)
    target_precompile_headers(${target} PRIVATE ${TAVRIN_PCH_STD} ${ARGN})
    target_compile_options(${target} PRIVATE -Winvalid-pch)
  endif()
endfunction()

# Unity builds (TAVRIN_UNITY): the two big libraries compile their sources a few to a
# unit, which reads the Qt and project headers once per unit instead of once per
# source. Off in the sanitizer builds, so every source still compiles on its own.
option(TAVRIN_UNITY "Compile the big libraries' sources a few to a unit" ON)
function(tavrin_unity_build target)
  if(TAVRIN_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
endfunction()

# AUTOMOC reads every header a source includes, down through the C++ library and
# glib when a target's include folders hold them: about half of a test's moc step. Every target's moc runs through cmake/MocOwnHeaders.sh.in, which passes moc
# only the include folders of this tree (source and build) and of Qt. Called once
# after every target is added. tests/harness (tst_moc_wrapper) compares its output
# with plain moc's.
option(TAVRIN_MOC_OWN_HEADERS "moc reads only this tree's and Qt's headers" ON)
function(tavrin_moc_own_headers)
  if(NOT TAVRIN_MOC_OWN_HEADERS OR NOT TARGET Qt5::moc)
    return()
  endif()
  get_target_property(TAVRIN_MOC_REAL Qt5::moc IMPORTED_LOCATION)
  # Qt's header folder and its mkspec's, as AUTOMOC writes them (normal, no slash at the end).
  list(GET Qt5Core_INCLUDE_DIRS 0 _qt)
  list(GET Qt5Core_INCLUDE_DIRS -1 _mkspec)
  set(_n 1)
  foreach(_keep IN ITEMS "${_qt}" "${CMAKE_SOURCE_DIR}/" "${CMAKE_BINARY_DIR}/" "${_mkspec}")
    cmake_path(NORMAL_PATH _keep)
    set(TAVRIN_MOC_KEEP_${_n} "${_keep}")
    math(EXPR _n "${_n} + 1")
  endforeach()
  string(REGEX REPLACE "/$" "" TAVRIN_MOC_KEEP_1 "${TAVRIN_MOC_KEEP_1}")
  string(REGEX REPLACE "/$" "" TAVRIN_MOC_KEEP_4 "${TAVRIN_MOC_KEEP_4}")
  # The script quotes them: a folder with spaces or glob characters matches as it is.
  foreach(_v TAVRIN_MOC_KEEP_1 TAVRIN_MOC_KEEP_2 TAVRIN_MOC_KEEP_3 TAVRIN_MOC_KEEP_4 TAVRIN_MOC_REAL)
    string(REGEX REPLACE "([\\\"$`])" "\\\\\\1" ${_v} "${${_v}}")
  endforeach()
  set(_wrapper ${CMAKE_BINARY_DIR}/cmake/moc-own-headers)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/MocOwnHeaders.sh.in ${_wrapper} @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(_dirs ${CMAKE_SOURCE_DIR})
  while(_dirs)
    list(POP_FRONT _dirs _dir)
    get_property(_sub DIRECTORY ${_dir} PROPERTY SUBDIRECTORIES)
    list(APPEND _dirs ${_sub})
    get_property(_targets DIRECTORY ${_dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS _targets)
      get_target_property(_type ${t} TYPE)
      if(_type STREQUAL "INTERFACE_LIBRARY" OR _type STREQUAL "UTILITY")
        continue()
      endif()
      get_target_property(_automoc ${t} AUTOMOC)
      if(_automoc)
        set_target_properties(${t} PROPERTIES AUTOMOC_EXECUTABLE ${_wrapper})
      endif()
    endforeach()
  endwhile()
endfunction()

# What changes the headers a target compiles: the Qt modules it gets (its own
# libraries, then what they pass on), whose macros choose what <QtTest> holds, and
# -pthread (_REENTRANT), which a precompiled header must have been made with. As
# "Gui;Network;Widgets", with "pthread" added; "unknown" when a Qt module or a
# pkg-config library was found in a folder whose targets this one cannot see.
function(tavrin_header_kind target out)
  get_target_property(_todo ${target} LINK_LIBRARIES)
  get_target_property(_opts ${target} COMPILE_OPTIONS)
  set(_seen)
  set(_mods)
  set(_unknown OFF)
  while(_todo)
    list(POP_FRONT _todo _t)
    if(_t MATCHES "^\\$<")
      continue() # a generator expression: $<LINK_ONLY:...> passes no headers
    endif()
    if(NOT TARGET "${_t}" AND _t MATCHES "^(PkgConfig|Qt5)::")
      set(_unknown ON) # found in another folder: its macros and flags are not known here
    endif()
    if(NOT TARGET "${_t}" OR _t IN_LIST _seen)
      continue() # a plain library
    endif()
    list(APPEND _seen ${_t})
    if(_t MATCHES "^Qt5::(.+)$")
      set(_mod ${CMAKE_MATCH_1})
      if(NOT _mod MATCHES "^(Core|Test)$")
        list(APPEND _mods ${_mod})
      endif()
    endif()
    get_target_property(_iopts ${_t} INTERFACE_COMPILE_OPTIONS)
    list(APPEND _opts ${_iopts})
    get_target_property(_next ${_t} INTERFACE_LINK_LIBRARIES)
    if(_next)
      list(APPEND _todo ${_next})
    endif()
  endwhile()
  list(REMOVE_DUPLICATES _mods)
  list(SORT _mods)
  if("-pthread" IN_LIST _opts)
    list(APPEND _mods pthread)
  endif()
  if(_unknown)
    set(_mods unknown)
  endif()
  set(${out} "${_mods}" PARENT_SCOPE)
endfunction()

# A stub program that makes a precompiled header for test programs to share.
function(tavrin_test_pch_donor donor)
  add_executable(${donor} ${CMAKE_SOURCE_DIR}/tests/common/PchDonor.cpp)
  set_target_properties(${donor} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/lib)
  target_link_libraries(${donor} PRIVATE Qt5::Test ${ARGN})
  target_include_directories(${donor} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
  target_compile_definitions(${donor} PRIVATE
    TAVRIN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TAVRIN_PROGRAM_DIR="${TAVRIN_PROGRAM_DIR}")
endfunction()

# Called once after every test is added: test programs built without a sanitizer of
# their own share a precompiled header with the others of their kind, made by a stub
# program with the same flags. The tests on TavrinCore share one with the widget
# headers most of them use; the rest share one per header kind (tavrin_header_kind)
# that three or more of them have. Sanitized variants, tests on TavrinCore built
# with -pthread and tests of an unknown kind compile their headers as before.
function(tavrin_share_test_pch)
  if(NOT TAVRIN_PCH OR NOT TARGET TavrinCore)
    return()
  endif()
  tavrin_test_pch_donor(tavrin_test_pch TavrinCore)
  tavrin_precompile_headers(tavrin_test_pch <QtTest> <QSignalSpy> <QTemporaryDir> ${TAVRIN_PCH_QT_WIDGETS})
  get_property(_tests GLOBAL PROPERTY TAVRIN_TEST_TARGETS)
  set(_kinds)
  foreach(t IN LISTS _tests)
    get_target_property(_libs ${t} LINK_LIBRARIES)
    get_target_property(_opts ${t} COMPILE_OPTIONS)
    if("${_opts}" MATCHES "-fsanitize" OR "${_libs}" MATCHES "_(a|t)san(;|$)")
      continue()
    endif()
    tavrin_header_kind(${t} _mods)
    if(_mods STREQUAL "unknown")
      continue()
    endif()
    if("TavrinCore" IN_LIST _libs)
      if(NOT "pthread" IN_LIST _mods)
        tavrin_share_pch_from(${t} tavrin_test_pch)
      endif()
      continue()
    endif()
    string(REPLACE ";" "_" _kind "core;${_mods}")
    string(REGEX REPLACE "_$" "" _kind "${_kind}")
    list(APPEND _kinds ${_kind})
    list(APPEND _kind_${_kind} ${t})
  endforeach()
  list(REMOVE_DUPLICATES _kinds)
  foreach(_kind IN LISTS _kinds)
    list(LENGTH _kind_${_kind} _n)
    if(_n LESS 3)
      continue() # the header would cost more than it saves
    endif()
    string(REPLACE "_" ";" _mods "${_kind}")
    list(REMOVE_ITEM _mods core pthread)
    list(TRANSFORM _mods PREPEND Qt5::)
    set(_headers <QtTest> <QSignalSpy> <QTemporaryDir>)
    if("Qt5::Widgets" IN_LIST _mods)
      list(APPEND _headers ${TAVRIN_PCH_QT_WIDGETS})
    endif()
    tavrin_test_pch_donor(tavrin_test_pch_${_kind} ${_mods})
    if(_kind MATCHES "_pthread$")
      target_compile_options(tavrin_test_pch_${_kind} PRIVATE -pthread)
    endif()
    tavrin_precompile_headers(tavrin_test_pch_${_kind} ${_headers})
    foreach(t IN LISTS _kind_${_kind})
      tavrin_share_pch_from(${t} tavrin_test_pch_${_kind})
    endforeach()
  endforeach()
endfunction()

function(tavrin_share_pch_from target donor)
  target_precompile_headers(${target} REUSE_FROM ${donor})
  target_compile_options(${target} PRIVATE -Winvalid-pch)
  # A test's moc source is mostly empty (its classes' moc output is included by the
  # test source): loading the header would cost it seconds.
  get_target_property(_bin ${target} BINARY_DIR)
  set_source_files_properties(${_bin}/${target}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${target}
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# tavrin_add_test(NAME name SOURCES ... LIBS ... [ENV k=v ...] [LABELS ...] [TIMEOUT s])
# A Qt Test executable run by CTest with the offscreen platform, through
# tavrin_scratch_command: a temporary and a working folder of its own per ctest run.
# A program whose every test function skips is "Not Run" (cmake/QtTestRun.sh); a
# skip must name its reason.
set(TAVRIN_TSAN_PRELOAD ${CMAKE_BINARY_DIR}/tests/lib/libtsan_qt_locks.so)
# The environment of a test program built with ThreadSanitizer in the ordinary
# tree (a library's ThreadSanitizer variant): the Qt annotations preloaded, the
# one suppression list, the first report fails the test.
set(TAVRIN_TSAN_TEST_ENV
  "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=${CMAKE_SOURCE_DIR}/scripts/sanitize/tsan.supp"
  "LD_PRELOAD=${TAVRIN_TSAN_PRELOAD}")

# The command that runs `name` in the scratch folders of the current ctest run
# (cmake/ScratchRun.sh): TMPDIR is tests/tmp/<run>/<name>, the working folder and
# TAVRIN_TEST_WORKDIR tests/work/<run>/<name>; a HOME below tests/work/ moves
# below tests/work/<run>/ as well. tst_scratch_left checks the run's folders.
function(tavrin_scratch_command out name)
  set(${out} sh ${CMAKE_SOURCE_DIR}/cmake/ScratchRun.sh ${CMAKE_BINARY_DIR}/tests ${name} ${ARGN} PARENT_SCOPE)
endfunction()

# A sanitized variant ("<twin>_asan", "<twin>_tsan") of a test of the same folder
# takes its limit from its twin, times what the sanitizer costs: a variant's verdict
# must not hang on a number of its own that the twin's growth leaves behind.
set(TAVRIN_TEST_DEFAULT_LIMIT 120)
set(TAVRIN_ASAN_LIMIT_FACTOR 4)
set(TAVRIN_TSAN_LIMIT_FACTOR 8)

function(tavrin_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  if(T_NAME MATCHES "^(.+)_(asan|tsan)$")
    # Settled at the end of the folder (_tavrin_test_variant), when its twin exists.
    if(T_TIMEOUT)
      set_property(GLOBAL PROPERTY TAVRIN_VARIANT_OWN_LIMIT_${T_NAME} ${T_TIMEOUT})
    endif()
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _tavrin_test_variant ${T_NAME} ${CMAKE_MATCH_1} ${CMAKE_MATCH_2})")
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  set_property(GLOBAL APPEND PROPERTY TAVRIN_TEST_TARGETS ${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE Qt5::Test ${T_LIBS})
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
  target_compile_definitions(${T_NAME} PRIVATE
    TAVRIN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TAVRIN_PROGRAM_DIR="${TAVRIN_PROGRAM_DIR}")
  # --qtest: a program whose every test function skipped reports "Not Run" (exit 77).
  tavrin_scratch_command(_cmd ${T_NAME} --qtest $<TARGET_FILE:${T_NAME}>)
  add_test(NAME ${T_NAME} COMMAND ${_cmd})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT ${TAVRIN_TEST_DEFAULT_LIMIT})
  endif()
  set_property(GLOBAL PROPERTY TAVRIN_TEST_LIMIT_${T_NAME} ${T_TIMEOUT})
  if(NOT TAVRIN_SANITIZE STREQUAL "")
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 4") # sanitized programs run several times slower
  endif()
  # A preload is the test program's, not the shell's that starts it.
  string(REPLACE "LD_PRELOAD=" "TAVRIN_TEST_PRELOAD=" T_ENV "${T_ENV}")
  # ThreadSanitizer builds: Qt's locks annotated (tests/sanitize).
  set(_preload "")
  if(TAVRIN_SANITIZE STREQUAL "thread")
    set(_preload "TAVRIN_TEST_PRELOAD=${TAVRIN_TSAN_PRELOAD};")
  endif()
  # Qt Test's own limit per test function (300 s) is not this test's: the test's limit holds.
  math(EXPR _function_ms "${T_TIMEOUT} * 1000")
  string(APPEND _preload "QTEST_FUNCTION_TIMEOUT=${_function_ms};")
  # COST: without timings of an earlier run (a clean build), ctest starts the tests
  # with the longest limits first instead of leaving them for the end.
  set_tests_properties(${T_NAME} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    COST ${T_TIMEOUT}
    FIXTURES_REQUIRED scratch_tmp
    SKIP_RETURN_CODE 77
    # The simulated readers keep no state between tests unless a test gives them a folder.
    # Their frame threads run at the test's priority: lowered, they starve beside other
    # jobs on a busy machine, and the tests wait on frames (the lowering has a test of its own).
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;OSTRAKAM_STATE_DIR=;OSTRAKAM_SIM_FRAME_NICE=0;${_preload}${T_ENV}")
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
  if(NOT T_NAME MATCHES "_(asan|tsan)$")
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _tavrin_test_crash_trace ${T_NAME})")
  endif()
endfunction()

# At the end of the test's folder: the limit of a sanitized variant from its twin's
# (Qt Test's limit per function with it); a variant without a twin keeps its own.
function(_tavrin_test_variant name twin kind)
  get_property(_twin GLOBAL PROPERTY TAVRIN_TEST_LIMIT_${twin})
  get_property(_own GLOBAL PROPERTY TAVRIN_VARIANT_OWN_LIMIT_${name})
  if("${_twin}" STREQUAL "")
    if(NOT "${_own}" STREQUAL "")
      return() # no twin: its own limit
    endif()
    set(_twin ${TAVRIN_TEST_DEFAULT_LIMIT}) # no twin: the default limit, as a twin would have
  elseif(NOT "${_own}" STREQUAL "")
    message(FATAL_ERROR "${name}: a sanitized variant takes its limit from ${twin}; give TIMEOUT to ${twin}")
  endif()
  string(TOUPPER ${kind} _kind)
  math(EXPR _limit "${_twin} * ${TAVRIN_${_kind}_LIMIT_FACTOR}")
  if(NOT TAVRIN_SANITIZE STREQUAL "")
    math(EXPR _limit "${_limit} * 4")
  endif()
  math(EXPR _function_ms "${_limit} * 1000")
  set_tests_properties(${name} PROPERTIES TIMEOUT ${_limit} COST ${_limit})
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "QTEST_FUNCTION_TIMEOUT=${_function_ms}")
endfunction()

# At the end of the test's folder, once its options are all given: a program without
# a sanitizer (which reports a crash itself) gets the crash trace (tests/common/CrashTrace.cpp).
function(_tavrin_test_crash_trace name)
  if(NOT TAVRIN_SANITIZE STREQUAL "" OR NOT TARGET tavrin_crash_trace)
    return()
  endif()
  get_target_property(_opts ${name} COMPILE_OPTIONS)
  get_target_property(_link ${name} LINK_OPTIONS)
  get_target_property(_libs ${name} LINK_LIBRARIES)
  if("${_opts};${_link}" MATCHES "-fsanitize" OR "${_libs}" MATCHES "_(a|t)san(;|$)")
    return()
  endif()
  target_link_libraries(${name} PRIVATE tavrin_crash_trace)
endfunction()

# tavrin_add_sanitized_test(NAME name KIND tsan|asan SOURCES test.cpp product.cpp ...):
# the product sources built again with the sanitizer into a test program, where their
# objects take the place of TavrinCore's own; the rest is not instrumented. Only in
# the ordinary build (a sanitizer build instruments everything anyway).
function(tavrin_add_sanitized_test)
  cmake_parse_arguments(S "" "NAME;KIND" "SOURCES" ${ARGN})
  if(NOT TAVRIN_SANITIZE STREQUAL "")
    return()
  endif()
  if(S_KIND STREQUAL "tsan")
    set(_flag thread)
    set(_env ${TAVRIN_TSAN_TEST_ENV})
  else()
    set(_flag address,undefined)
    set(_env "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0"
             "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/scripts/sanitize/lsan.supp:print_suppressions=0")
  endif()
  tavrin_add_test(NAME ${S_NAME} SOURCES ${S_SOURCES} LIBS TavrinCore ENV ${_env} LABELS ${S_KIND})
  target_include_directories(${S_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/src/gui)
  target_compile_options(${S_NAME} PRIVATE -fsanitize=${_flag} -fno-omit-frame-pointer -O1 -g1)
  target_link_options(${S_NAME} PRIVATE -fsanitize=${_flag})
  set_target_properties(${S_NAME} PROPERTIES ENABLE_EXPORTS ON)
  if(S_KIND STREQUAL "tsan")
    add_dependencies(${S_NAME} tsan_qt_locks)
  endif()
endfunction()

# tavrin_add_bench(NAME name SOURCES ... LIBS ...): a Google Benchmark program, never run by CTest.
function(tavrin_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  # Every benchmark prints the load average and its cores at start and exit: one
  # object, compiled once, linked whole into each (its static object does the printing).
  if(NOT TARGET bench_machine_line)
    add_library(bench_machine_line OBJECT ${CMAKE_SOURCE_DIR}/bench/MachineLine.cpp)
    set_target_properties(bench_machine_line PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    target_link_libraries(bench_machine_line PRIVATE tavrin_runtime)
  endif()
  add_executable(${B_NAME} ${B_SOURCES} $<TARGET_OBJECTS:bench_machine_line>)
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${B_NAME} PRIVATE benchmark::benchmark tavrin_runtime ${B_LIBS})
endfunction()

# With Ninja (CMake 3.25), AUTOMOC does not rerun when a configure run adds a
# header to a target's sources (a glob picking up a new file): the new Q_OBJECT
# class would link without its moc code. When the source list changes, drop the
# autogen step's output stamp so the next build reruns it.
function(tavrin_autogen_tracks_sources target)
  get_target_property(_srcs ${target} SOURCES)
  string(REPLACE ";" "\n" _list "${_srcs}")
  set(_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  set(_old "")
  if(EXISTS ${_file})
    file(READ ${_file} _old)
  endif()
  if(NOT _old STREQUAL "${_list}\n")
    file(WRITE ${_file} "${_list}\n")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

# tavrin_grant_port_capability(target): after each link, the program gets the one
# capability to bind ports below 1024 (scripts/grant-port-capability.sh; needs
# root, says what to run otherwise). Only for the small programs that bind a
# service's port and hand it on.
function(tavrin_grant_port_capability target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/grant-port-capability.sh $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()

# tavrin_find_libfuzzer(var): sets var TRUE when clang++ (TAVRIN_CLANGXX) and its
# libFuzzer runtime are installed.
function(tavrin_find_libfuzzer var)
  find_program(TAVRIN_CLANGXX NAMES clang++)
  set(_found FALSE)
  if(TAVRIN_CLANGXX)
    execute_process(COMMAND ${TAVRIN_CLANGXX} --print-runtime-dir
      OUTPUT_VARIABLE _rt_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    file(GLOB _fuzzer_rt "${_rt_dir}/libclang_rt.fuzzer*.a")
    if(_fuzzer_rt)
      set(_found TRUE)
    endif()
  endif()
  set(${var} ${_found} PARENT_SCOPE)
endfunction()

# tavrin_compile_translations(VAR "file.ts|folder/file.qm" ...): compiles each
# translations/<file.ts> of the calling folder at build time into
# <program folder>/Language/<folder/file.qm>; VAR receives the .qm paths.
function(tavrin_compile_translations var)
  find_package(Qt5LinguistTools QUIET)
  if(Qt5LinguistTools_FOUND)
    get_target_property(_lrelease Qt5::lrelease IMPORTED_LOCATION)
  else()
    find_program(_lrelease NAMES lrelease lrelease-qt5 REQUIRED)
  endif()
  set(_qm)
  foreach(pair IN LISTS ARGN)
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 ts)
    list(GET pair 1 qm)
    set(out ${TAVRIN_PROGRAM_DIR}/Language/${qm})
    get_filename_component(outdir ${out} DIRECTORY)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir}
      COMMAND ${_lrelease} -silent ${CMAKE_CURRENT_SOURCE_DIR}/translations/${ts} -qm ${out}
      DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/translations/${ts} VERBATIM)
    list(APPEND _qm ${out})
  endforeach()
  set(${var} ${_qm} PARENT_SCOPE)
endfunction()
