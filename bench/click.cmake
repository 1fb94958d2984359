# From an office click to the frame that shows the rates, in parts: network, read, frame.
find_package(benchmark REQUIRED)
add_executable(click_bench ${CMAKE_CURRENT_LIST_DIR}/click_bench.cpp)
target_link_libraries(click_bench PRIVATE ravo_app ravo_fetching ravo_demo_pages ravo_devkit_http
                      benchmark::benchmark)
target_include_directories(click_bench PRIVATE ${CMAKE_SOURCE_DIR}/src)
