# The layers of src/gui, lowest first: each folder and the folders it may include.
# Includes run one way only: Utils <- LogicProcessor <- UIComponent <- Unit* <- UnitMainWindow.
# Among the units a folder may use only units listed before it, so they never form a cycle;
# what two units need moves down to the lower one. main.cpp counts as UnitMainWindow.
set(TAVRIN_LAYERS
  "Utils:"
  "LogicProcessor:Utils"
  "UIComponent:Utils,LogicProcessor"
  "UnitClientHelp:Utils,LogicProcessor,UIComponent"
  "UnitDeviceIPConfig:Utils,LogicProcessor,UIComponent"
  "UnitDeviceProperty:Utils,LogicProcessor,UIComponent"
  "UnitClientSetting:Utils,LogicProcessor,UIComponent"
  "UnitMultiConfig:Utils,LogicProcessor,UIComponent"
  "UnitDeviceList:Utils,LogicProcessor,UIComponent,UnitDeviceIPConfig"
  "UnitCentralWidget:Utils,LogicProcessor,UIComponent,UnitClientSetting,UnitDeviceList,UnitDeviceProperty,UnitMultiConfig"
  "UnitHistoryWidget:Utils,LogicProcessor,UIComponent,UnitCentralWidget"
  "UnitVideoDisplay:Utils,LogicProcessor,UIComponent,UnitDeviceList,UnitHistoryWidget"
  "UnitMainWindow:*")

# Inside a layer folder with sub-folders, their order, lowest first: a file in Folder/Sub
# includes only the sub-folders of Folder listed at or before Sub. "." places the folder's
# own root files (lowest for Utils, whose helpers everything uses; the top for a unit whose
# face sits at its root). A folder that gets sub-folders, or a new sub-folder, is placed here
# before it builds.
set(TAVRIN_SUBLAYERS
  "Utils:.,TimeService"
  "LogicProcessor:Results,Core,Device,Images,Acquisition,MultiConfig"
  "UIComponent:Dialogs,Modal,Widgets,RegionEdit,Services"
  "UnitCentralWidget:Dialogs,Controls,Groups,Light,Framework,Pages,.")

# Headers a unit of tavrin_layer_objects compiles at once: 1 (each alone, which also
# shows each holds what it needs) or more (fewer units, each loading the precompiled
# header once: about a fifth of the compile time at 8, and a header may lean on one
# before it in the unit).
set(TAVRIN_HEADER_BATCH 1 CACHE STRING "Headers compiled together in one unit of their layer (1: each alone)")

# The logic layer (Utils, LogicProcessor) uses no Qt Widgets class: its headers are
# named here for the check.
set(TAVRIN_LOGIC_FOLDERS Utils LogicProcessor)

# Every kind of file the check reads: C and C++ sources and headers, whether the tree
# uses the kind yet or not (a file of a kind left out would include anything unseen).
# The check also reads any file of the tree that one of these includes.
set(TAVRIN_LAYER_KINDS h hh hpp hxx h++ inc inl ipp tpp tcc txx ixx cppm c cc cpp cxx c++ def)
set(TAVRIN_LAYERS_CHECK ${CMAKE_CURRENT_LIST_DIR}/CheckLayers.cmake)
set(TAVRIN_LAYERS_RULES ${CMAKE_CURRENT_LIST_FILE})

# The files below `root` the check of `name` depends on: every file, of any kind, found
# again at each build (CONFIGURE_DEPENDS), and a listing of them that changes when one
# comes or goes, so a file that arrives with an old time stamp re-runs the check too.
function(_tavrin_layer_inputs name root out)
  file(GLOB_RECURSE _files CONFIGURE_DEPENDS LIST_DIRECTORIES false ${root}/*)
  string(REPLACE ";" "\n" _listing "${_files}")
  set(_list ${CMAKE_CURRENT_BINARY_DIR}/${name}_layers.files)
  file(CONFIGURE OUTPUT ${_list} CONTENT "${_listing}\n" @ONLY)
  set(${out} ${_files} ${_list} PARENT_SCOPE)
endfunction()

# tavrin_check_layers(TARGET name ROOT dir [BEFORE target ...]): a build step (target
# name_layers) that fails on an include against the layer or sub-folder order or a Qt
# Widgets header in the logic layer. `name` and each BEFORE target wait for it.
function(tavrin_check_layers)
  cmake_parse_arguments(L "" "TARGET;ROOT" "BEFORE" ${ARGN})
  _tavrin_layer_inputs(${L_TARGET} ${L_ROOT} _srcs)
  set(_widgets_dir "")
  foreach(d IN LISTS Qt5Widgets_INCLUDE_DIRS)
    if(IS_DIRECTORY ${d} AND d MATCHES "QtWidgets$")
      set(_widgets_dir ${d})
    endif()
  endforeach()
  set(_stamp ${CMAKE_CURRENT_BINARY_DIR}/${L_TARGET}_layers.stamp)
  string(REPLACE ";" "|" _layers "${TAVRIN_LAYERS}")
  string(REPLACE ";" "|" _logic "${TAVRIN_LOGIC_FOLDERS}")
  string(REPLACE ";" "|" _sublayers "${TAVRIN_SUBLAYERS}")
  string(REPLACE ";" "|" _kinds "${TAVRIN_LAYER_KINDS}")
  add_custom_command(OUTPUT ${_stamp}
    COMMAND ${CMAKE_COMMAND} "-DROOT=${L_ROOT}" "-DLAYERS=${_layers}" "-DLOGIC=${_logic}"
            "-DSUBLAYERS=${_sublayers}" "-DWIDGETS_DIR=${_widgets_dir}" "-DKINDS=${_kinds}"
            -P ${TAVRIN_LAYERS_CHECK}
    COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
    DEPENDS ${_srcs} ${TAVRIN_LAYERS_CHECK} ${TAVRIN_LAYERS_RULES}
    COMMENT "Checking the include layers of ${L_ROOT}" VERBATIM)
  add_custom_target(${L_TARGET}_layers DEPENDS ${_stamp})
  foreach(t IN ITEMS ${L_TARGET} ${L_BEFORE})
    add_dependencies(${t} ${L_TARGET}_layers)
  endforeach()
endfunction()

# The folders layer `folder` may include, itself among them.
function(tavrin_layer_allowed folder out)
  set(_all)
  set(_found OFF)
  foreach(entry IN LISTS TAVRIN_LAYERS)
    string(FIND "${entry}" ":" _colon)
    string(SUBSTRING "${entry}" 0 ${_colon} _name)
    math(EXPR _start "${_colon} + 1")
    string(SUBSTRING "${entry}" ${_start} -1 _allowed)
    string(REPLACE "," ";" _allowed "${_allowed}")
    list(APPEND _all ${_name})
    if(_name STREQUAL folder)
      set(_found ON)
      break()
    endif()
  endforeach()
  if(NOT _found)
    message(FATAL_ERROR "${folder} is no layer of TAVRIN_LAYERS")
  endif()
  if("*" IN_LIST _allowed)
    set(_allowed ${_all})
  endif()
  list(APPEND _allowed ${folder})
  list(REMOVE_DUPLICATES _allowed)
  set(${out} ${_allowed} PARENT_SCOPE)
endfunction()

# tavrin_layer_root(folder source out): <build>/layers/<folder>, an include root that
# holds a link to each folder of `source` the layer may use and to the layer itself,
# and nothing else: through it an include of a higher layer finds no file.
function(tavrin_layer_root folder source out)
  tavrin_layer_allowed(${folder} _allowed)
  set(_root ${CMAKE_CURRENT_BINARY_DIR}/layers/${folder})
  file(MAKE_DIRECTORY ${_root})
  file(GLOB _old RELATIVE ${_root} LIST_DIRECTORIES true ${_root}/*)
  foreach(_f IN LISTS _old)
    if(NOT _f IN_LIST _allowed)
      file(REMOVE ${_root}/${_f})
    endif()
  endforeach()
  foreach(_f IN LISTS _allowed)
    if(IS_DIRECTORY ${source}/${_f} AND NOT IS_SYMLINK ${_root}/${_f})
      file(CREATE_LINK ${source}/${_f} ${_root}/${_f} SYMBOLIC)
    endif()
  endforeach()
  set(${out} ${_root} PARENT_SCOPE)
endfunction()

# tavrin_layer_objects(LIBRARY lib ROOT dir FOLDERS folder... [PCH header...]): `lib`
# (created before, without sources, its links, include folders and definitions set)
# gets its code from one object library per layer folder, lib_<folder>, each compiled
# against its own include root (tavrin_layer_root) and not `dir`: an include against
# the order does not compile, however it is spelled. Each takes `lib`'s compile
# settings and the precompiled header of one stub (lib_pch).
function(tavrin_layer_objects)
  cmake_parse_arguments(L "" "LIBRARY;ROOT" "FOLDERS;PCH" ${ARGN})
  foreach(_p INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS LINK_LIBRARIES AUTOUIC_SEARCH_PATHS)
    get_target_property(_${_p} ${L_LIBRARY} ${_p})
    if(NOT _${_p})
      set(_${_p} "")
    endif()
  endforeach()
  # The library has no source of its own to scan.
  set_target_properties(${L_LIBRARY} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  file(RELATIVE_PATH _from_build ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
  # A stub of one empty source makes the precompiled header: the layers compile in
  # parallel, each waiting for the header only.
  set(_donor "")
  if(L_PCH AND TAVRIN_PCH)
    set(_donor ${L_LIBRARY}_pch)
    file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${_donor}.cpp CONTENT "")
    add_library(${_donor} OBJECT ${CMAKE_CURRENT_BINARY_DIR}/${_donor}.cpp)
    set_target_properties(${_donor} PROPERTIES
      POSITION_INDEPENDENT_CODE ON AUTOMOC OFF AUTOUIC OFF AUTORCC OFF
      INCLUDE_DIRECTORIES "${_INCLUDE_DIRECTORIES}"
      COMPILE_DEFINITIONS "${_COMPILE_DEFINITIONS}"
      COMPILE_OPTIONS "${_COMPILE_OPTIONS}")
    target_link_libraries(${_donor} PRIVATE ${_LINK_LIBRARIES})
    tavrin_precompile_headers(${_donor} ${L_PCH})
  endif()
  foreach(_folder IN LISTS L_FOLDERS)
    if(NOT IS_DIRECTORY ${L_ROOT}/${_folder})
      continue()
    endif()
    file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
      ${L_ROOT}/${_folder}/*.cpp ${L_ROOT}/${_folder}/*.h
      ${L_ROOT}/${_folder}/*.ui ${L_ROOT}/${_folder}/*.qrc)
    if(NOT _srcs)
      continue()
    endif()
    set(_obj ${L_LIBRARY}_${_folder})
    # Each header also compiles in its own layer (a unit that includes only it, or
    # TAVRIN_HEADER_BATCH headers of the folder): what it opens is what its own layer may
    # use, whichever layer includes it, and alone it holds everything it needs.
    set(_units)
    set(_batch "")
    set(_batch_n 0)
    set(_batches 0)
    set(_hdrs ${_srcs})
    list(FILTER _hdrs INCLUDE REGEX "\\.(h|hh|hpp|hxx|h\\+\\+)$")
    list(LENGTH _hdrs _left)
    foreach(_h IN LISTS _hdrs)
      file(RELATIVE_PATH _rel ${L_ROOT} ${_h})
      math(EXPR _left "${_left} - 1")
      if(NOT TAVRIN_HEADER_BATCH MATCHES "^[0-9]+$" OR TAVRIN_HEADER_BATCH LESS_EQUAL 1)
        set(_unit ${CMAKE_CURRENT_BINARY_DIR}/layer_headers/${_rel}.cpp)
        file(CONFIGURE OUTPUT ${_unit} CONTENT "// ${_rel} alone, in its layer\n#include \"${_h}\"\n" @ONLY)
        list(APPEND _units ${_unit})
        continue()
      endif()
      string(APPEND _batch "#include \"${_h}\"\n")
      math(EXPR _batch_n "${_batch_n} + 1")
      if(_batch_n EQUAL TAVRIN_HEADER_BATCH OR _left EQUAL 0)
        set(_unit ${CMAKE_CURRENT_BINARY_DIR}/layer_headers/${_folder}/headers_${_batches}.cpp)
        file(CONFIGURE OUTPUT ${_unit} CONTENT "// headers of ${_folder}, in their layer\n${_batch}" @ONLY)
        list(APPEND _units ${_unit})
        math(EXPR _batches "${_batches} + 1")
        set(_batch "")
        set(_batch_n 0)
      endif()
    endforeach()
    set_source_files_properties(${_units} PROPERTIES
      SKIP_AUTOMOC ON SKIP_AUTOUIC ON SKIP_UNITY_BUILD_INCLUSION ON)
    add_library(${_obj} OBJECT ${_srcs} ${_units})
    tavrin_layer_root(${_folder} ${L_ROOT} _root)
    set_target_properties(${_obj} PROPERTIES
      POSITION_INDEPENDENT_CODE ON
      INCLUDE_DIRECTORIES "${_INCLUDE_DIRECTORIES}"
      COMPILE_DEFINITIONS "${_COMPILE_DEFINITIONS}"
      COMPILE_OPTIONS "${_COMPILE_OPTIONS}")
    if(_AUTOUIC_SEARCH_PATHS)
      set_target_properties(${_obj} PROPERTIES AUTOUIC_SEARCH_PATHS "${_AUTOUIC_SEARCH_PATHS}")
    endif()
    target_include_directories(${_obj} PRIVATE ${_root})
    target_link_libraries(${_obj} PRIVATE ${_LINK_LIBRARIES})
    # Log records name a file by its layer folder, also a header reached through the
    # root: the general map first, the later (more specific) one wins.
    tavrin_layer_allowed(${_folder} _allowed)
    foreach(_base IN ITEMS ${_root} ${_from_build}/layers/${_folder})
      target_compile_options(${_obj} PRIVATE -fmacro-prefix-map=${_base}/=)
      foreach(_f IN LISTS _allowed)
        file(GLOB _subs LIST_DIRECTORIES true ${L_ROOT}/${_f}/*)
        foreach(_sub IN LISTS _subs)
          if(IS_DIRECTORY ${_sub})
            get_filename_component(_sub ${_sub} NAME)
            target_compile_options(${_obj} PRIVATE -fmacro-prefix-map=${_base}/${_f}/${_sub}/=${_f}/)
          endif()
        endforeach()
      endforeach()
    endforeach()
    tavrin_autogen_tracks_sources(${_obj})
    if(_donor)
      target_precompile_headers(${_obj} REUSE_FROM ${_donor})
      target_compile_options(${_obj} PRIVATE -Winvalid-pch)
    endif()
    tavrin_unity_build(${_obj})
    target_link_libraries(${L_LIBRARY} PRIVATE ${_obj})
    set_property(TARGET ${L_LIBRARY} APPEND PROPERTY TAVRIN_LAYER_OBJECTS ${_obj})
  endforeach()
endfunction()

# tavrin_check_below_gui(NAME name ROOT dir [TARGETS t ...]): a build step (target
# name_layers, part of `all`) that fails when a file below `dir` includes anything of
# src/gui or climbs out with ..: the platform libraries, src/common, Vistrel and Pellor sit
# below the program. Each of TARGETS waits for it.
function(tavrin_check_below_gui)
  cmake_parse_arguments(L "" "NAME;ROOT" "TARGETS" ${ARGN})
  _tavrin_layer_inputs(${L_NAME} ${L_ROOT} _srcs)
  set(_gui)
  foreach(entry IN LISTS TAVRIN_LAYERS)
    string(REGEX REPLACE ":.*" "" folder "${entry}")
    list(APPEND _gui ${folder})
  endforeach()
  string(REPLACE ";" "|" _forbid "${_gui}")
  string(REPLACE ";" "|" _kinds "${TAVRIN_LAYER_KINDS}")
  set(_stamp ${CMAKE_CURRENT_BINARY_DIR}/${L_NAME}_layers.stamp)
  add_custom_command(OUTPUT ${_stamp}
    COMMAND ${CMAKE_COMMAND} "-DROOT=${L_ROOT}" "-DFORBID=${_forbid}" "-DKINDS=${_kinds}"
            -P ${TAVRIN_LAYERS_CHECK}
    COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
    DEPENDS ${_srcs} ${TAVRIN_LAYERS_CHECK} ${TAVRIN_LAYERS_RULES}
    COMMENT "Checking that ${L_ROOT} includes nothing of src/gui" VERBATIM)
  add_custom_target(${L_NAME}_layers ALL DEPENDS ${_stamp})
  foreach(t IN LISTS L_TARGETS)
    add_dependencies(${t} ${L_NAME}_layers)
  endforeach()
endfunction()
