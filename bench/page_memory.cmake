# What hostile pages cost the real programs in memory (scripts/page-memory.sh): ravo-rates and
# the window reading pages of every filler shape from loopback servers of their own. No
# benchmark, so it lives with the ratio measurements' programs.
add_library(ravo_hostile_pages STATIC ${CMAKE_CURRENT_LIST_DIR}/memory/hostile_pages.cpp)
target_include_directories(ravo_hostile_pages PUBLIC ${CMAKE_CURRENT_LIST_DIR}/memory)
target_link_libraries(ravo_hostile_pages PUBLIC ravo_bench_pages)
find_package(OpenSSL REQUIRED)
add_executable(page_memory ${CMAKE_CURRENT_LIST_DIR}/memory/page_memory.cpp
                           ${CMAKE_CURRENT_LIST_DIR}/memory/office_servers.cpp
                           ${CMAKE_CURRENT_LIST_DIR}/memory/office_window.cpp)
target_link_libraries(page_memory PRIVATE ravo_hostile_pages ravo_ratio_figures ravo_app ravo_devkit_x11
                      PkgConfig::HTTPLIB OpenSSL::SSL Threads::Threads)
target_include_directories(page_memory PRIVATE ${CMAKE_SOURCE_DIR}/src)
# The programs it measures are those of its own build, unless --build names another; each run of
# ravo-rates goes through the ratio measurements' probe.
target_compile_definitions(page_memory PRIVATE RAVO_BUILD_DIR="${CMAKE_BINARY_DIR}"
                                               PERF_PROBE="$<TARGET_FILE:perf_probe>")
add_dependencies(page_memory ravo ravo-rates perf_probe)
set_target_properties(page_memory PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/perf)
