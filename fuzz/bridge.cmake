add_executable(fuzz_corpo ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_corpo.cpp)
target_link_libraries(fuzz_corpo PRIVATE quibra_bridge)
target_compile_options(fuzz_corpo PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_corpo PRIVATE -fsanitize=fuzzer)
