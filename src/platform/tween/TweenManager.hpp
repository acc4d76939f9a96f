#pragma once
// Per-engine owner of the running tweens; advances them once a frame.

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Engine.hpp"
#include "platform/tween/Ease.hpp"

namespace lh {

/// Everything one tween knows. Shared between the manager and the Tween handles.
struct TweenState {
    Ref<GameObject> target;
    std::function<void()> begin;          ///< reads the start value (after the delay)
    std::function<void(float)> apply;     ///< writes the value for eased progress 0..1
    std::function<void()> onComplete;
    Ease ease = Ease::OutQuad;
    float duration = 0;
    float delay = 0;
    float elapsed = 0;
    bool begun = false;
    bool active = true;
};

/// The engine's tweens, advanced in the frame's timer phase by scaled game time. Tweens run
/// whether or not their target is active; a destroyed target ends its tween silently.
class TweenManager : public EngineService {
public:
    ~TweenManager() override;
    /// The manager of `engine`, hooked into its frame on first use.
    static TweenManager& Of(Engine& engine);

    std::shared_ptr<TweenState> Add(GameObject& target, float duration);
    /// Advances every tween by `dt` seconds; tweens added meanwhile start next frame.
    void Step(float dt);
    int KillAll(bool complete);
    int Kill(const GameObject& target, bool complete);
    int ActiveCount() const;
    static void Finish(TweenState& state, bool runCompletion);

private:
    Engine* m_engine = nullptr;
    int m_hook = 0;
    std::vector<std::shared_ptr<TweenState>> m_tweens;
};

}  // namespace lh
