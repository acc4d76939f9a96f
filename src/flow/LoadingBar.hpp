#pragma once
// The progress bar of the loading scene: fills an image over the loading screen's wait.

#include "platform/core/Behaviour.hpp"
#include "platform/core/Object.hpp"

namespace lh {

class Image;
class TypeRegistry;

/// Fills `bar` from empty to full over Loading's wait, from the moment it is enabled.
class LoadingBar final : public Behaviour {
public:
    /// Registers the type and its scene fields.
    static void Register(TypeRegistry& registry);

    /// A filled image whose fillAmount shows the progress.
    Ref<Image> bar;

    void OnEnable() override;
    void Update() override;

private:
    float m_elapsed = 0;  // game seconds since enabled
    void Show();
};

}  // namespace lh
