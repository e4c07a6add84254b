# The headless server for benchmarks and black-box tests; not installed.
add_executable(quibra-serve ${CMAKE_CURRENT_SOURCE_DIR}/quibra-serve.cpp)
target_link_libraries(quibra-serve PRIVATE quibra_core)
