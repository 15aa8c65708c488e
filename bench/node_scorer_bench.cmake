# NodeScorer over 10,000 nodes (Google Benchmark). Built only on request:
#   cmake --build <build> --target bench_node_scorer && <build>/bench/bench_node_scorer
find_package(benchmark QUIET)
if(benchmark_FOUND)
  add_executable(bench_node_scorer EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/node_scorer_bench.cpp)
  target_link_libraries(bench_node_scorer PRIVATE tavrin_core benchmark::benchmark)
endif()
