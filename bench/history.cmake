# ravo-rates' history: the cost of keeping a reading, and the whole program showing and drawing
# a year of readings.
find_package(benchmark REQUIRED)
add_executable(history_bench ${CMAKE_CURRENT_LIST_DIR}/history_bench.cpp)
target_link_libraries(history_bench PRIVATE ravo_rates_core ravo_devkit benchmark::benchmark)
target_compile_definitions(history_bench PRIVATE RAVO_RATES_BIN="$<TARGET_FILE:ravo-rates>"
                           RAVO_BENCH_DIR="${CMAKE_CURRENT_BINARY_DIR}")
add_dependencies(history_bench ravo-rates)
