# Shaping and laying out the screen's title and subtitle, cold and cached; loading the fonts.
find_package(benchmark REQUIRED)
add_executable(text_bench ${CMAKE_CURRENT_LIST_DIR}/text_bench.cpp)
target_link_libraries(text_bench PRIVATE ravo_app benchmark::benchmark)
