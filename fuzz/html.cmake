# libFuzzer targets for the HTML layer: the page walks of the three offices and the selector
# compiler. Each also runs as a bounded ctest entry labelled "fuzz".
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  foreach(name html_page_fuzz html_selector_fuzz)
    add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
    file(MAKE_DIRECTORY ${corpus})
    # New inputs go to the build tree's corpus; the page fixtures only seed it.
    add_test(NAME ${name}
             COMMAND ${name} -max_total_time=20 -rss_limit_mb=2048 ${corpus}
                     ${CMAKE_SOURCE_DIR}/tests/fixtures/pages)
    set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 300)
  endforeach()
  target_link_libraries(html_page_fuzz PRIVATE ravo_fetching_pages)
  target_link_libraries(html_selector_fuzz PRIVATE ravo_html)
else()
  message(STATUS "fuzz/html.cmake: libFuzzer needs clang; html fuzz targets skipped")
endif()
