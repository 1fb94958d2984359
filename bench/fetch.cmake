# The shared client against libcurl used directly, over loopback.
find_package(benchmark REQUIRED)
add_executable(fetch_bench ${CMAKE_CURRENT_LIST_DIR}/fetch_bench.cpp)
target_link_libraries(fetch_bench PRIVATE ravo_fetching ravo_devkit_http benchmark::benchmark
                      PkgConfig::CURL)
target_include_directories(fetch_bench PRIVATE ${CMAKE_SOURCE_DIR}/src)
