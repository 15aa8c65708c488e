# The VPN controller's tests: the unit test serves the API in-process with Qt HttpServer; the
# integration test starts the development service as a real process.
if(TARGET unit_vpn_controller)
  find_package(Qt6 6.4 REQUIRED COMPONENTS HttpServer)
  target_link_libraries(unit_vpn_controller PRIVATE Qt6::HttpServer)
endif()
if(TARGET integration_vpn_controller_service AND TARGET tavrin-devservice)
  target_compile_definitions(integration_vpn_controller_service PRIVATE
    DEVSERVICE_PATH="$<TARGET_FILE:tavrin-devservice>")
  add_dependencies(integration_vpn_controller_service tavrin-devservice)
endif()
