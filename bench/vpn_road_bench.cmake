# The VPN benchmarks on the real road (root, /dev/net/tun and the WireGuard tools). Built only
# on request:
#   cmake --build <build> --target bench_connect_time && <build>/bench/bench_connect_time [runs]
#   cmake --build <build> --target bench_idle_cpu && <build>/bench/bench_idle_cpu [seconds]
if(TARGET tavrin_testsupport AND NOT WIN32)
  foreach(_bench connect_time idle_cpu)
    add_executable(bench_${_bench} EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/${_bench}_bench.cpp)
    target_link_libraries(bench_${_bench} PRIVATE tavrin_core tavrin_testsupport)
    target_compile_definitions(bench_${_bench} PRIVATE
      TAVRIN_RIG_DIR="${PROJECT_SOURCE_DIR}/tests/e2e/rig"
      TAVRIN_BARE_CONNECT="${CMAKE_CURRENT_LIST_DIR}/bare-connect")
  endforeach()
endif()
