# The WireGuard bridges' tests that need more than a plain test executable.

# The real-tunnel test finds the rig scripts beside it; it takes a machine-wide lock of its own
# (the client tunnel's name is the same for every rig), so running it beside others is safe.
if(TARGET e2e_linux_bridge_tunnel)
  target_compile_definitions(e2e_linux_bridge_tunnel PRIVATE TAVRIN_RIG_DIR="${CMAKE_CURRENT_SOURCE_DIR}/e2e/rig")
  set_tests_properties(e2e_linux_bridge_tunnel PROPERTIES TIMEOUT 300)
endif()
