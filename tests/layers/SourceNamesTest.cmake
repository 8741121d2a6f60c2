# Log records name a source file by its unit folder ("LogicProcessor/CameraDevice.cpp"):
# the read-only data of the libraries holds no path of the source tree ("src/gui/...",
# absolute or relative to the build folder), and holds unit-folder names.
# -DOBJCOPY=... -DLIBS=a.so;b.so, run in a scratch working folder.
foreach(lib IN LISTS LIBS)
  get_filename_component(name ${lib} NAME)
  set(data ${CMAKE_CURRENT_BINARY_DIR}/${name}.rodata)
  execute_process(COMMAND ${OBJCOPY} -O binary --only-section=.rodata ${lib} ${data} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot read the data of ${lib}")
  endif()
  file(STRINGS ${data} paths REGEX "src/gui/[A-Za-z0-9_/]+\\.(cpp|h)")
  file(STRINGS ${data} units REGEX "^(LogicProcessor|UIComponent|Utils|Unit[A-Za-z]+)/[A-Za-z0-9_]+\\.cpp$")
  file(REMOVE ${data})
  if(paths)
    list(LENGTH paths count)
    list(GET paths 0 first)
    message(FATAL_ERROR "${name}: ${count} source paths of the tree, such as \"${first}\"")
  endif()
  if(NOT units)
    message(FATAL_ERROR "${name}: no source named by its unit folder")
  endif()
endforeach()
