# The real end-to-end road of a connection (tests/e2e/vpn/tst_connect_road.cpp): it builds its
# rig with the scripts in e2e/rig and takes the machine-wide rig lock itself, so running it
# beside other tests is safe. It waits for one real heartbeat (30 seconds).
if(TARGET e2e_connect_road)
  target_compile_definitions(e2e_connect_road PRIVATE TAVRIN_RIG_DIR="${CMAKE_CURRENT_SOURCE_DIR}/e2e/rig")
  # A machine that cannot host the rig makes initTestCase skip with the reason: show it as skipped.
  set_tests_properties(e2e_connect_road PROPERTIES TIMEOUT 300
    SKIP_REGULAR_EXPRESSION "SKIP   : TestConnectRoad::initTestCase")
endif()
