add_executable(fuzz_package ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_package.cpp)
target_link_libraries(fuzz_package PRIVATE quibra_package)
target_compile_options(fuzz_package PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_package PRIVATE -fsanitize=fuzzer)
