#pragma once
// The GameAnalytics SDK as the kit and the game use it: start-up, progression events, custom
// dimensions, remote configuration, ad-impression tracking and the error-log handler.
//
// Threads: every call may be made from any thread. OnRemoteConfigsUpdatedEvent is raised on an
// SDK thread when the configuration arrives, and on the caller's thread by RemoteConfigsUpdated.

#include <string>
#include <string_view>

#include "platform/core/Log.hpp"
#include "platform/sdk/AdMob.hpp"
#include "platform/sdk/Event.hpp"

namespace lh::sdk {

namespace gameanalytics {

/// Status of a progression event, numbered as the SDK numbers it.
enum class ProgressionStatus { Undefined = 0, Start = 1, Complete = 2, Fail = 3 };

/// "Undefined", "Start", "Complete" or "Fail".
std::string_view ProgressionStatusName(ProgressionStatus status);

}  // namespace gameanalytics

/// The SDK's entry point (the real SDK's `GameAnalytics`, `GameAnalyticsILRD` and `GA_Debug`).
class GameAnalytics {
public:
    /// Implementations are owned through this interface.
    virtual ~GameAnalytics() = default;

    /// Starts the SDK; later calls are ignored. Events sent before it are dropped.
    virtual void Initialize() = 0;

    /// One progression event with one or two progression names.
    virtual void NewProgressionEvent(gameanalytics::ProgressionStatus status,
                                     std::string_view progression01,
                                     std::string_view progression02) = 0;
    /// One progression event with one progression name.
    void NewProgressionEvent(gameanalytics::ProgressionStatus status,
                             std::string_view progression01) {
        NewProgressionEvent(status, progression01, {});
    }

    /// First custom dimension, attached to every later event.
    virtual void SetCustomDimension01(std::string_view value) = 0;
    /// Second custom dimension, attached to every later event.
    virtual void SetCustomDimension02(std::string_view value) = 0;

    /// The remote configuration has (again) been received.
    Event<> OnRemoteConfigsUpdatedEvent;
    /// Raises OnRemoteConfigsUpdatedEvent to its listeners on the calling thread.
    virtual void RemoteConfigsUpdated() = 0;
    /// True once the remote configuration has been received.
    virtual bool IsRemoteConfigsReady() const = 0;
    /// The remote value of `key`, or `defaultValue` when there is none or none is ready yet.
    virtual std::string GetRemoteConfigsValueAsString(std::string_view key,
                                                      std::string_view defaultValue) const = 0;

    /// Tracks the paid impressions of an AdMob banner or MREC view while it lives.
    virtual void SubscribeAdMobImpressions(std::string_view adUnitId, admob::BannerView& view) = 0;
    /// Tracks the paid impression of an AdMob full-screen ad while it lives.
    virtual void SubscribeAdMobImpressions(std::string_view adUnitId, admob::FullScreenAd& ad) = 0;
    /// Tracks every paid MAX impression from now on; later calls change nothing.
    virtual void SubscribeMaxImpressions() = 0;

    /// Hands one log line with its stack trace and level to the SDK's error reporting.
    virtual void HandleLog(std::string_view logString, std::string_view stackTrace,
                           LogLevel type) = 0;
};

}  // namespace lh::sdk
