/*
 * Reads both sizes from the current engine's RenderWorld on every call, cutting off fractions of a
 * pixel.
 */
#include "platform/render/Screen.hpp"

#include "platform/core/Engine.hpp"
#include "platform/render/RenderWorld.hpp"

namespace lh {

int Screen::width() { return static_cast<int>(RenderWorld::Of(Engine::Current()).ScreenSize().x); }

int Screen::height() { return static_cast<int>(RenderWorld::Of(Engine::Current()).ScreenSize().y); }

}  // namespace lh
