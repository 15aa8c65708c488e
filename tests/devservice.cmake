# The development service's tests: the integration test starts the built executable as a real
# process; the unit tests link the service's pieces.
if(TARGET integration_devservice AND TARGET tavrin-devservice)
  target_compile_definitions(integration_devservice PRIVATE
    DEVSERVICE_PATH="$<TARGET_FILE:tavrin-devservice>")
  add_dependencies(integration_devservice tavrin-devservice)
endif()
foreach(_t unit_devservice_peer_command unit_devservice_address_pool)
  if(TARGET ${_t} AND TARGET tavrin_devservice_lib)
    target_link_libraries(${_t} PRIVATE tavrin_devservice_lib)
  endif()
endforeach()
