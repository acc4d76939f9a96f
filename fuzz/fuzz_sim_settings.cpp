// Simulator settings (--sim FILE): the input is written as a settings file and read through the
// same call the command line makes.

#include <cstddef>
#include <cstdint>

#include "FuzzScratch.hpp"
#include "platform/sdk/sim/SimSettings.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lh::fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto file = lh::fuzz::WriteScratch("sim.json", data, size);
    lh::sdk::sim::LoadSimSettings(file);
    return 0;
}
