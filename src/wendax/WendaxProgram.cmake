# The Wendax program. Its window code is a static library so tests can build the
# window itself.
add_library(wendaxapp STATIC
  StartUp.cpp StartUp.h
  AutoStart.cpp AutoStart.h
  MainWindowBase.cpp MainWindowBase.h
  ToolBar.cpp ToolBar.h ToolBar.ui
  MainWindow.cpp MainWindow.h MainWindow.ui
  wendax.qrc)
target_include_directories(wendaxapp PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(wendaxapp PUBLIC wendaxcore Qt5::Widgets Qt5::Network Qt5::SerialPort)

add_executable(Wendax main.cpp)
target_link_libraries(Wendax PRIVATE wendaxapp)

# Translations, compiled at build time into the program folder's Language tree.
find_package(Qt5LinguistTools QUIET)
if(Qt5LinguistTools_FOUND)
  get_target_property(WENDAX_LRELEASE Qt5::lrelease IMPORTED_LOCATION)
else()
  find_program(WENDAX_LRELEASE NAMES lrelease lrelease-qt5 REQUIRED)
endif()
set(_wendax_qm)
foreach(pair "wendax_ja.ts|japanese/lorvik_jap.qm" "wendax_en.ts|english/qt_uk.qm")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 ts)
  list(GET pair 1 qm)
  set(out ${TAVRIN_PROGRAM_DIR}/Language/${qm})
  get_filename_component(outdir ${out} DIRECTORY)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir}
    COMMAND ${WENDAX_LRELEASE} -silent ${CMAKE_CURRENT_SOURCE_DIR}/translations/${ts} -qm ${out}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/translations/${ts} VERBATIM)
  list(APPEND _wendax_qm ${out})
endforeach()
add_custom_target(wendax_translations ALL DEPENDS ${_wendax_qm})
add_dependencies(Wendax wendax_translations)
