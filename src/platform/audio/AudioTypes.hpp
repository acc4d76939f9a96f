#pragma once
// Registration of the audio library's component and asset types for scene files.

namespace lh {

class Engine;

/// Registers AudioSource and the loader of AudioClip descriptions (JSON) with the engine's
/// registry. Clips are read once per file and shared. Calling it again changes nothing.
void RegisterAudioTypes(Engine& engine);

}  // namespace lh
