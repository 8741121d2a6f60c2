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

# The logic layer (Utils, LogicProcessor) uses no Qt Widgets class: its headers are
# named here for the check.
set(TAVRIN_LOGIC_FOLDERS Utils LogicProcessor)

# tavrin_check_layers(TARGET name ROOT dir): a build step of `name` that fails on an
# include against the layer or sub-folder order or a Qt Widgets header in the logic layer.
function(tavrin_check_layers)
  cmake_parse_arguments(L "" "TARGET;ROOT" "" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${L_ROOT}/*.h ${L_ROOT}/*.cpp)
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
  add_custom_command(OUTPUT ${_stamp}
    COMMAND ${CMAKE_COMMAND} "-DROOT=${L_ROOT}" "-DLAYERS=${_layers}" "-DLOGIC=${_logic}"
            "-DSUBLAYERS=${_sublayers}" "-DWIDGETS_DIR=${_widgets_dir}"
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
    DEPENDS ${_srcs} ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake ${CMAKE_SOURCE_DIR}/cmake/TavrinLayers.cmake
    COMMENT "Checking the include layers of ${L_ROOT}" VERBATIM)
  add_custom_target(${L_TARGET}_layers DEPENDS ${_stamp})
  add_dependencies(${L_TARGET} ${L_TARGET}_layers)
endfunction()

# tavrin_check_below_gui(NAME name ROOT dir [TARGETS t ...]): a build step (target
# name_layers, part of `all`) that fails when a file below `dir` includes anything of
# src/gui or climbs out with ..: the platform libraries, src/common, Vistrel and Pellor sit
# below the program. Each of TARGETS waits for it.
function(tavrin_check_below_gui)
  cmake_parse_arguments(L "" "NAME;ROOT" "TARGETS" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${L_ROOT}/*.h ${L_ROOT}/*.cpp ${L_ROOT}/*.inc)
  set(_gui)
  foreach(entry IN LISTS TAVRIN_LAYERS)
    string(REGEX REPLACE ":.*" "" folder "${entry}")
    list(APPEND _gui ${folder})
  endforeach()
  string(REPLACE ";" "|" _forbid "${_gui}")
  set(_stamp ${CMAKE_CURRENT_BINARY_DIR}/${L_NAME}_layers.stamp)
  add_custom_command(OUTPUT ${_stamp}
    COMMAND ${CMAKE_COMMAND} "-DROOT=${L_ROOT}" "-DFORBID=${_forbid}"
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
    DEPENDS ${_srcs} ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake ${CMAKE_SOURCE_DIR}/cmake/TavrinLayers.cmake
    COMMENT "Checking that ${L_ROOT} includes nothing of src/gui" VERBATIM)
  add_custom_target(${L_NAME}_layers ALL DEPENDS ${_stamp})
  foreach(t IN LISTS L_TARGETS)
    add_dependencies(${t} ${L_NAME}_layers)
  endforeach()
endfunction()
