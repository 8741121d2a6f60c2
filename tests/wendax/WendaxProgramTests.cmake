# Tests of the Wendax program (window, start-up, single instance).
tavrin_add_test(NAME tst_wendax_window SOURCES tst_wendax_window.cpp WindowFixture.h TypingFakes.h LIBS wendaxapp)
# The tests reach the window's widgets through its generated form.
set_property(TARGET tst_wendax_window PROPERTY AUTOUIC_SEARCH_PATHS ${CMAKE_SOURCE_DIR}/src/wendax)
tavrin_add_test(NAME tst_wendax_startup SOURCES tst_wendax_startup.cpp LIBS wendaxapp)
add_dependencies(tst_wendax_startup Wendax)
# The window under load over loopback: typed or counted, bounded, a prompt quit.
tavrin_add_test(NAME tst_wendax_flood SOURCES tst_wendax_flood.cpp WindowFixture.h TypingFakes.h LIBS wendaxapp)
set_property(TARGET tst_wendax_flood PROPERTY AUTOUIC_SEARCH_PATHS ${CMAKE_SOURCE_DIR}/src/wendax)
