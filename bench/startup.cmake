# The real program: from process start to its first frame on the screen, under a private Xvfb.
find_package(benchmark REQUIRED)
add_executable(startup_bench ${CMAKE_CURRENT_LIST_DIR}/startup_bench.cpp)
target_link_libraries(startup_bench PRIVATE ravo_devkit_x11 benchmark::benchmark)
target_compile_definitions(startup_bench PRIVATE RAVO_BINARY="$<TARGET_FILE:ravo>")
add_dependencies(startup_bench ravo)
