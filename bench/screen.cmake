# Whole frames of the main screen: background, layout and rasterising, first and steady.
find_package(benchmark REQUIRED)
add_executable(bench_screen ${CMAKE_CURRENT_LIST_DIR}/screen_bench.cpp)
target_link_libraries(bench_screen PRIVATE ravo_app benchmark::benchmark_main)
