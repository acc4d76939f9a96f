#pragma once
// The splash scene's behaviour: records that the privacy policy is accepted and starts the ad
// networks through the ads manager.

#include "platform/core/Behaviour.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Object.hpp"

namespace lh {

class Image;
class TypeRegistry;

/// Accepts the policy on every start and on its button, then starts one more run of the ads
/// manager's start-up. Main thread only.
class SplashPopup final : public Behaviour {
public:
    /// Registers the type, its scene fields and its button methods.
    static void Register(TypeRegistry& registry);

    // Set in the scene; the policy is accepted as soon as the behaviour starts, so none of
    // these is read.
    Ref<GameObject> PolicyPanel;
    Ref<GameObject> LoadingPanel;
    Ref<Image> LoadingBar;
    float LoadingDuration = 7;  // seconds
    int LevelToLoadIndex = 0;   // scene build index

    /// Accepts the policy and starts the ad networks.
    void Start() override;

    /// Bound to a button: the same two steps as Start.
    void Accept();
    /// Bound to a button: opens the privacy policy through the ads manager.
    void VisitWebsite();

private:
    void OnPolicyAccepted();
};

}  // namespace lh
