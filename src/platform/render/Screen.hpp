#pragma once
// The size of the screen (or window) the game is shown on.

namespace lh {

/// Static access to the running engine's screen size, in pixels. The back-end sets it through
/// RenderWorld::SetScreenSize; headless it stays at the default.
class Screen {
public:
    /// 1280 x 720 until the back-end says otherwise.
    static constexpr int kDefaultWidth = 1280, kDefaultHeight = 720;
    /// Screen width in pixels.
    static int width();
    /// Screen height in pixels.
    static int height();
};

}  // namespace lh
