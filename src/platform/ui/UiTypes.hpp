#pragma once
// Registration of the UI library's component types for scene files.

namespace lh {

class Engine;

/// Registers Canvas, RectTransform, Graphic, Text, Image, Button, EventSystem and InputModule
/// with the engine's registry, after the render and input types they use (RegisterRenderTypes,
/// RegisterInputTypes). Calling it again changes nothing.
void RegisterUiTypes(Engine& engine);

}  // namespace lh
