# Reading office pages in memory: parse and walk at the usual size and at 5 MB.
find_package(benchmark REQUIRED)
# Office pages made up like real ones, for this benchmark and for the ratio script's page server.
add_library(ravo_bench_pages STATIC ${CMAKE_CURRENT_LIST_DIR}/rate_pages.cpp)
target_include_directories(ravo_bench_pages PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(ravo_bench_pages PUBLIC ravo_fetching_pages ravo_page_makers)
add_executable(pages_bench ${CMAKE_CURRENT_LIST_DIR}/pages_bench.cpp)
target_link_libraries(pages_bench PRIVATE ravo_bench_pages benchmark::benchmark)
