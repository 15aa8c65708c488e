# UI tests (label ui): the real QML module and C++ objects, in a virtual X server with the xcb
# platform (the offscreen platform drops Material backgrounds and ripples). Every test links the
# QML module, so page models registered there can be tested from any label.
if(TARGET tavrin_qml)
  target_link_libraries(tavrin_testsupport PUBLIC tavrin_qml tavrin_qmlplugin Qt6::Quick)
endif()
# support/dev_service_process.h starts the build's development service.
if(TARGET tavrin-devservice)
  get_target_property(_tavrin_support_defs tavrin_testsupport INTERFACE_COMPILE_DEFINITIONS)
  if(NOT "${_tavrin_support_defs}" MATCHES "DEVSERVICE_PATH")
    target_compile_definitions(tavrin_testsupport PUBLIC DEVSERVICE_PATH="$<TARGET_FILE:tavrin-devservice>")
    add_dependencies(tavrin_testsupport tavrin-devservice)
  endif()
endif()

set(_tavrin_ui_launcher ${CMAKE_CURRENT_SOURCE_DIR}/ui/run-under-xvfb)
file(GLOB_RECURSE _tavrin_ui_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/tst_*.cpp)
foreach(_src IN LISTS _tavrin_ui_tests)
  get_filename_component(_name ${_src} NAME_WE)
  string(REGEX REPLACE "^tst_" "ui_" _target ${_name})
  if(NOT TARGET ${_target})
    continue()
  endif()
  # (TEST_LAUNCHER from CMake 3.29; before it CROSSCOMPILING_EMULATOR is put in front of the
  # test command the same way.)
  if(CMAKE_VERSION VERSION_GREATER_EQUAL 3.29)
    set_property(TARGET ${_target} PROPERTY TEST_LAUNCHER ${_tavrin_ui_launcher})
  else()
    set_property(TARGET ${_target} PROPERTY CROSSCOMPILING_EMULATOR ${_tavrin_ui_launcher})
  endif()
  set_tests_properties(${_target} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;TAVRIN_FIXTURES=${CMAKE_CURRENT_SOURCE_DIR}/fixtures;TAVRIN_TEST_ARTIFACTS=${CMAKE_BINARY_DIR}/Testing/Temporary;QT_QUICK_CONTROLS_STYLE=Material"
    TIMEOUT 300
    # xvfb-run -a can pick the same free display for two servers started at once.
    RESOURCE_LOCK xvfb)
  target_compile_definitions(${_target} PRIVATE
    TAVRIN_UI_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}/ui")
endforeach()
