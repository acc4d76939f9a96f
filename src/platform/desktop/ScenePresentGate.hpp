#pragma once
// Internal to lh_desktop. Whether a drawn frame goes to the screen.
//
// A scene load is carried out at the end of a frame, so the frame drawn right after it shows
// the new scene before any of its behaviours started (texts as the scene file has them, a coin
// count of 0), and its images have no textures yet, because rasterising runs on worker
// threads. Such a frame would flash a half-built screen; the window keeps the last picture
// instead, until the new scene has run a frame of its own and every image it draws has a
// texture, or kMaxHoldSeconds passed (an image that never rasterises must not freeze the
// screen).

namespace lh::desktop {

/// Holds the picture across scene changes. Main thread only; no SDL.
class ScenePresentGate {
public:
    /// Longest time the last picture stays after a scene change, in seconds of real time.
    static constexpr double kMaxHoldSeconds = 0.5;

    /// Starts holding at `now`: the window has shown nothing yet, and the first scene is loaded
    /// before the first frame, so that frame starts it before it is drawn.
    explicit ScenePresentGate(double now = 0) : m_since(now) {}

    /// A new scene became active at `now` (seconds); the frame drawn next is its unstarted one.
    void SceneChanged(double now);
    /// A frame was drawn at `now` with `missedImages` images that had no texture at all: true
    /// when it should be shown.
    bool ShouldPresent(double now, int missedImages);
    /// True while the last picture is kept.
    bool holding() const { return m_holding; }

private:
    bool m_holding = true;
    bool m_unstarted = false;  // the next frame drawn is the one before the scene's first
    double m_since = 0;
};

}  // namespace lh::desktop
