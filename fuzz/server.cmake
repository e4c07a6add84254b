quibra_fuzz(fuzz_request)
quibra_fuzz(fuzz_headers)
