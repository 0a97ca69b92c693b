// One libFuzzer program per target: ZV_FUZZ_ENTRY names the entry of targets.h it drives.
#include <cstddef>
#include <cstdint>

#include "fuzz/targets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zv::fuzz::keepOneEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZV_FUZZ_ENTRY(data, size);
    return 0;
}
