# The ratio measurements (perf_ratios, run by scripts/perf-ratios.sh) and their instruments: the
# bare SDL2 window that the program's start is measured against, the probe that times any
# program's first frame or whole run the same way, and the loopback server of the pages that
# ravo-rates, curl and node read. They are no benchmarks, so they live in a folder of their own,
# apart from the benchmark binaries that scripts/bench.sh runs.
set(ravo_perf_dir ${CMAKE_CURRENT_BINARY_DIR}/perf)
add_executable(bare_window ${CMAKE_CURRENT_LIST_DIR}/bare_window.cpp)
target_link_libraries(bare_window PRIVATE PkgConfig::SDL2)
add_executable(perf_probe ${CMAKE_CURRENT_LIST_DIR}/perf_probe.cpp)
# It finds the window by its title as the tests do (devkit/x_windows.h, header-only).
target_link_libraries(perf_probe PRIVATE ravo_devkit_x11)
# The parse of a page on its own, the floor under a reading's time.
add_executable(parse_time ${CMAKE_CURRENT_LIST_DIR}/parse_time.cpp)
target_link_libraries(parse_time PRIVATE ravo_html)
add_executable(bench_page_server ${CMAKE_CURRENT_LIST_DIR}/page_server.cpp)
target_link_libraries(bench_page_server PRIVATE ravo_bench_pages ravo_devkit PkgConfig::HTTPLIB
                      Threads::Threads)

# The figures' arithmetic and the report, apart from the program that runs the measurements.
find_package(nlohmann_json 3 REQUIRED)
add_library(ravo_ratio_figures STATIC ${CMAKE_CURRENT_LIST_DIR}/ratios/figures.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/ratios/report.cpp)
target_include_directories(ravo_ratio_figures PUBLIC ${CMAKE_CURRENT_LIST_DIR}/ratios)
add_executable(perf_ratios ${CMAKE_CURRENT_LIST_DIR}/ratios/perf_ratios.cpp
                           ${CMAKE_CURRENT_LIST_DIR}/ratios/instruments.cpp)
# The page layouts give the selector of the `curl | pup` reference.
target_link_libraries(perf_ratios PRIVATE ravo_ratio_figures ravo_devkit ravo_records
                      nlohmann_json::nlohmann_json)
target_compile_definitions(perf_ratios PRIVATE
  RAVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  RAVO_BINARY="$<TARGET_FILE:ravo>"
  RATES_BINARY="$<TARGET_FILE:ravo-rates>"
  SCREEN_BENCH="$<TARGET_FILE:bench_screen>"
  BARE_WINDOW="$<TARGET_FILE:bare_window>"
  PERF_PROBE="$<TARGET_FILE:perf_probe>"
  PAGE_SERVER="$<TARGET_FILE:bench_page_server>"
  PARSE_TIME="$<TARGET_FILE:parse_time>")
# Building it builds everything that it measures and measures with.
add_dependencies(perf_ratios ravo ravo-rates bench_screen bare_window perf_probe bench_page_server
                 parse_time)

set_target_properties(bare_window perf_probe bench_page_server parse_time perf_ratios PROPERTIES
                      RUNTIME_OUTPUT_DIRECTORY ${ravo_perf_dir})
