# The ratio script's instruments (scripts/perf-ratios.sh): the bare SDL2 window that the
# program's start is measured against, the probe that times any program's first frame or whole
# run the same way, and the loopback server of the pages that ravo-rates, curl and node read.
# They are no benchmarks, so they live in a folder of their own, apart from the benchmark
# binaries that scripts/bench.sh runs.
set(ravo_perf_dir ${CMAKE_CURRENT_BINARY_DIR}/perf)
add_executable(bare_window ${CMAKE_CURRENT_LIST_DIR}/bare_window.cpp)
target_link_libraries(bare_window PRIVATE PkgConfig::SDL2)
add_executable(perf_probe ${CMAKE_CURRENT_LIST_DIR}/perf_probe.cpp)
# It finds the window by its title as the tests do (devkit/x_windows.h, header-only).
target_link_libraries(perf_probe PRIVATE ravo_devkit_x11)
add_executable(bench_page_server ${CMAKE_CURRENT_LIST_DIR}/page_server.cpp)
target_link_libraries(bench_page_server PRIVATE ravo_bench_pages PkgConfig::HTTPLIB
                      Threads::Threads)
set_target_properties(bare_window perf_probe bench_page_server PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                      ${ravo_perf_dir})
