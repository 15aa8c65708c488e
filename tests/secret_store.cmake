# Secret store tests that need more than a plain test executable.

# The keyring test runs inside a private D-Bus session with a throw-away gnome-keyring and a
# temporary HOME, through tests/keyring/run-keyring-test put in front of the test command.
# (TEST_LAUNCHER is that property's name from CMake 3.29; before it, CROSSCOMPILING_EMULATOR
# is prefixed to add_test() commands of the target the same way.)
if(TARGET integration_keychain_secret_store AND NOT WIN32)
  set(_tavrin_keyring_launcher ${CMAKE_CURRENT_SOURCE_DIR}/keyring/run-keyring-test)
  if(CMAKE_VERSION VERSION_GREATER_EQUAL 3.29)
    set_property(TARGET integration_keychain_secret_store PROPERTY TEST_LAUNCHER ${_tavrin_keyring_launcher})
  else()
    set_property(TARGET integration_keychain_secret_store PROPERTY CROSSCOMPILING_EMULATOR ${_tavrin_keyring_launcher})
  endif()
endif()

# The DPAPI secret file code, cross-compiled for Windows with mingw-w64 and run under Wine
# (label "wine"). Without the cross compiler the test reports itself skipped (77).
if(NOT WIN32)
  find_program(TAVRIN_MINGW_CXX x86_64-w64-mingw32-g++-posix)
  set(_tavrin_wine_runner ${CMAKE_CURRENT_SOURCE_DIR}/wine/run-wine-test)
  if(TAVRIN_MINGW_CXX)
    set(_tavrin_dpapi_sources
      ${PROJECT_SOURCE_DIR}/src/platform/dpapi_secret_file_win.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/wine/tst_dpapi_secret_file.cpp)
    set(_tavrin_dpapi_exe ${CMAKE_CURRENT_BINARY_DIR}/wine/tst_dpapi_secret_file.exe)
    add_custom_command(OUTPUT ${_tavrin_dpapi_exe}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/wine
      COMMAND ${TAVRIN_MINGW_CXX} -std=c++20 -O1 -g0 -Wall -Wextra -Werror -static
              -I${PROJECT_SOURCE_DIR}/src ${_tavrin_dpapi_sources}
              -o ${_tavrin_dpapi_exe} -lcrypt32 -lshell32 -lole32 -luuid
      DEPENDS ${_tavrin_dpapi_sources} ${PROJECT_SOURCE_DIR}/src/platform/dpapi_secret_file_win.h
      COMMENT "Cross-compiling the DPAPI secret file test for Windows"
      VERBATIM)
    add_custom_target(wine_dpapi_secret_file_exe ALL DEPENDS ${_tavrin_dpapi_exe})
    add_test(NAME wine_dpapi_secret_file COMMAND ${_tavrin_wine_runner} ${_tavrin_dpapi_exe})
  else()
    add_test(NAME wine_dpapi_secret_file
      COMMAND ${_tavrin_wine_runner} --skip "x86_64-w64-mingw32-g++-posix is not installed")
  endif()
  set_tests_properties(wine_dpapi_secret_file PROPERTIES
    LABELS wine
    SKIP_RETURN_CODE 77
    RESOURCE_LOCK tavrin_wine_prefix
    ENVIRONMENT "TAVRIN_WINE_PREFIX=${CMAKE_BINARY_DIR}/wine-prefix")
endif()
