// Animation files: the input is written into a copy of the assets folder and loaded both as an
// animator controller and as a clip, through the loaders scene files reach; a controller's
// states may name the real clips and sprites beside it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzScratch.hpp"
#include "platform/core/Engine.hpp"
#include "platform/render/AnimationClip.hpp"
#include "platform/render/AnimatorController.hpp"
#include "platform/render/RenderTypes.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lh::fuzz::QuietLog();
    lh::fuzz::ScratchAssets();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lh::fuzz::WriteScratch("assets/anim/fuzz.json", data, size);
    lh::Engine::Options options;
    options.assetsDir = lh::fuzz::ScratchAssets();
    lh::Engine engine(std::move(options));  // fresh each time: loaders cache by path
    lh::RegisterRenderTypes(engine);
    std::string error;
    lh::LoadAsset<lh::AnimatorController>(engine, "anim/fuzz.json", error);
    lh::LoadAsset<lh::AnimationClip>(engine, "anim/fuzz.json", error);
    return 0;
}
