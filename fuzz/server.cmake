add_executable(fuzz_request ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_request.cpp)
target_link_libraries(fuzz_request PRIVATE quibra_server)
target_compile_options(fuzz_request PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_request PRIVATE -fsanitize=fuzzer)
