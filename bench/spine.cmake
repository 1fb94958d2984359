find_package(benchmark REQUIRED)
add_executable(bench_frame ${CMAKE_CURRENT_LIST_DIR}/frame_bench.cpp)
target_link_libraries(bench_frame PRIVATE ravo_app benchmark::benchmark_main)
