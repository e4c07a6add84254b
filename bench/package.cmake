add_executable(bench_package ${CMAKE_CURRENT_SOURCE_DIR}/bench_package.cpp)
target_link_libraries(bench_package PRIVATE quibra_core benchmark::benchmark)
