# Reading office pages in memory: parse and walk at the usual size and at 5 MB.
find_package(benchmark REQUIRED)
add_executable(pages_bench ${CMAKE_CURRENT_LIST_DIR}/pages_bench.cpp)
target_link_libraries(pages_bench PRIVATE ravo_fetching_pages benchmark::benchmark)
