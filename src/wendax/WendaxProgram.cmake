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
tavrin_compile_translations(_wendax_qm "wendax_ja.ts|japanese/lorvik_jap.qm" "wendax_en.ts|english/qt_uk.qm")
add_custom_target(wendax_translations ALL DEPENDS ${_wendax_qm})
add_dependencies(Wendax wendax_translations)
