#pragma once
// The showcase's buttons for the platform's overlays: each raises a toast, a banner or MREC
// placeholder, a full-screen ad, the consent form or the Wi-Fi picker through the presenter
// interfaces the SDK simulators use, and reports what the user did with a toast (a rewarded ad
// watched to the end pays coins).

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Behaviour.hpp"
#include "platform/core/Object.hpp"
#include "platform/core/TypeRegistry.hpp"

namespace lh {

class ShowcasePlayer;

class OverlayShowcase : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    static constexpr int kReward = 50;  ///< coins a rewarded ad watched to the end pays

    Ref<ShowcasePlayer> player;  ///< gets the reward; may be empty

    void ToastShort();
    void ToastLong();
    /// Shows the banner placeholder, or takes it away when it shows.
    void Banner();
    /// Shows the MREC placeholder, or takes it away when it shows.
    void Mrec();
    void Interstitial();
    void Rewarded();
    void AppOpen();
    void ConsentForm();
    void WifiPicker();

    /// Reports the answers that came back since the last frame.
    void Update() override;

private:
    /// Answers of the overlays, which may come from any thread; shared with the callbacks so
    /// that one arriving after the behaviour is gone has somewhere harmless to go.
    struct Answers {
        std::mutex mutex;
        std::vector<std::pair<std::string, int>> items;  // toast text, coins to add
    };
    void Say(const std::string& text, bool isLong = false);
    void FullScreen(int format, const char* network, const char* unit, double seconds);

    std::shared_ptr<Answers> m_answers = std::make_shared<Answers>();
    bool m_banner = false, m_mrec = false;
};

}  // namespace lh
