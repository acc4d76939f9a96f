#pragma once
// Registration of the input library's component types for scene files.

namespace lh {

class Engine;

/// Registers KeyBindings with the engine's registry. Calling it again changes nothing.
void RegisterInputTypes(Engine& engine);

}  // namespace lh
