#pragma once
// A GameAnalytics whose every operation does nothing: test stand-ins derive from it and keep
// only what their test looks at.

#include <string>
#include <string_view>

#include "platform/sdk/GameAnalytics.hpp"

namespace lh::test {

/// Every operation does nothing; remote configuration is never ready and answers the default.
class QuietGameAnalytics : public sdk::GameAnalytics {
public:
    void Initialize() override {}
    void NewProgressionEvent(sdk::gameanalytics::ProgressionStatus, std::string_view,
                             std::string_view) override {}
    void SetCustomDimension01(std::string_view) override {}
    void SetCustomDimension02(std::string_view) override {}
    void RemoteConfigsUpdated() override {}
    bool IsRemoteConfigsReady() const override { return false; }
    std::string GetRemoteConfigsValueAsString(std::string_view,
                                              std::string_view defaultValue) const override {
        return std::string(defaultValue);
    }
    void SubscribeAdMobImpressions(std::string_view, sdk::admob::BannerView&) override {}
    void SubscribeAdMobImpressions(std::string_view, sdk::admob::FullScreenAd&) override {}
    void SubscribeMaxImpressions() override {}
    void HandleLog(std::string_view, std::string_view, LogLevel) override {}
};

}  // namespace lh::test
