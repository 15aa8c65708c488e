# The QML module `Tavrin`: every QML file of the product (src/app, src/ui, src/features/**) and the
# C++ types that QML names (src/app, src/ui, and any header under src/features that carries a QML
# registration macro). It is a static library with its plugin, linked by the executable and the
# tests; QML files land at qrc:/Tavrin/<path below src>.
find_package(Qt6 6.4 REQUIRED COMPONENTS Qml Quick QuickControls2 Svg)

file(GLOB_RECURSE TAVRIN_QML_FILES CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
  ${CMAKE_CURRENT_SOURCE_DIR}/app/*.qml
  ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.qml
  ${CMAKE_CURRENT_SOURCE_DIR}/features/*.qml)
foreach(_qml IN LISTS TAVRIN_QML_FILES)
  file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/${_qml} _singleton REGEX "^pragma Singleton")
  if(_singleton)
    set_source_files_properties(${_qml} PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
  endif()
endforeach()

file(GLOB TAVRIN_QML_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/app/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/app/*.h
  ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h)

# A page model under src/features that QML creates by name is registered here rather than in the
# core library: its header (and the .cpp of the same name) move into this module.
file(GLOB_RECURSE _feature_headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/features/*.h)
get_target_property(_core_sources tavrin_core SOURCES)
foreach(_h IN LISTS _feature_headers)
  file(STRINGS ${_h} _registered REGEX "^[ \t]*QML_(ELEMENT|NAMED_ELEMENT|SINGLETON|UNCREATABLE|ANONYMOUS)")
  if(_registered)
    string(REGEX REPLACE "\\.h$" ".cpp" _cpp ${_h})
    list(REMOVE_ITEM _core_sources ${_h} ${_cpp})
    list(APPEND TAVRIN_QML_SOURCES ${_h})
    get_filename_component(_dir ${_h} DIRECTORY)
    list(APPEND TAVRIN_QML_FEATURE_DIRS ${_dir})
    if(EXISTS ${_cpp})
      list(APPEND TAVRIN_QML_SOURCES ${_cpp})
    endif()
  endif()
endforeach()
set_property(TARGET tavrin_core PROPERTY SOURCES ${_core_sources})

# The types of the core library that QML meets as property values (Session, the controllers,
# the catalogue) are declared to QML through QML_FOREIGN in src/app; that needs their metatypes.
qt_extract_metatypes(tavrin_core)

# The icon font of the standard Material glyphs (Apache-2.0, Debian package
# fonts-material-design-icons-iconfont) is built into the program.
set(TAVRIN_ICON_FONT /usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf
  CACHE FILEPATH "The Material Icons font built into the program")

qt_add_library(tavrin_qml STATIC)
qt_add_qml_module(tavrin_qml
  URI Tavrin
  VERSION 1.0
  QML_FILES ${TAVRIN_QML_FILES}
  SOURCES ${TAVRIN_QML_SOURCES}
  RESOURCES ui/md3-tonal-spot-1557F0.json
  NO_LINT)
# The generated type registration includes the registered headers by bare name.
list(REMOVE_DUPLICATES TAVRIN_QML_FEATURE_DIRS)
target_include_directories(tavrin_qml PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}
  ${CMAKE_CURRENT_SOURCE_DIR}/app ${CMAKE_CURRENT_SOURCE_DIR}/ui ${TAVRIN_QML_FEATURE_DIRS})
target_link_libraries(tavrin_qml PUBLIC tavrin_core Qt6::Qml Qt6::Quick Qt6::QuickControls2 Qt6::Svg)

# Shipped images and the icon font, at qrc:/assets/... and qrc:/fonts/...
qt_add_resources(tavrin_qml tavrin_assets
  PREFIX /
  BASE ${CMAKE_SOURCE_DIR}
  FILES ${CMAKE_SOURCE_DIR}/assets/brand/app_logo.png
    # The sidebar's icons, outlined and round (see assets/icons/NOTICE).
    ${CMAKE_SOURCE_DIR}/assets/icons/outlined/bolt.svg ${CMAKE_SOURCE_DIR}/assets/icons/round/bolt.svg
    ${CMAKE_SOURCE_DIR}/assets/icons/outlined/public.svg ${CMAKE_SOURCE_DIR}/assets/icons/round/public.svg
    ${CMAKE_SOURCE_DIR}/assets/icons/outlined/workspace_premium.svg
    ${CMAKE_SOURCE_DIR}/assets/icons/round/workspace_premium.svg
    ${CMAKE_SOURCE_DIR}/assets/icons/outlined/person.svg ${CMAKE_SOURCE_DIR}/assets/icons/round/person.svg
    ${CMAKE_SOURCE_DIR}/assets/icons/outlined/settings.svg ${CMAKE_SOURCE_DIR}/assets/icons/round/settings.svg)
if(EXISTS ${TAVRIN_ICON_FONT})
  configure_file(${TAVRIN_ICON_FONT} ${CMAKE_CURRENT_BINARY_DIR}/MaterialIcons-Regular.ttf COPYONLY)
  qt_add_resources(tavrin_qml tavrin_icon_font
    PREFIX /fonts
    BASE ${CMAKE_CURRENT_BINARY_DIR}
    FILES ${CMAKE_CURRENT_BINARY_DIR}/MaterialIcons-Regular.ttf)
else()
  message(WARNING "No icon font at ${TAVRIN_ICON_FONT}: icons will show as their names")
endif()

target_link_libraries(tavrin PRIVATE tavrin_qml tavrin_qmlplugin)
