#pragma once
// The SDKs of the running engine, as whoever built them (the app, or a test) hands them in. The
// kit reaches every SDK through here; an SDK that is missing is simply not there to call.

#include "platform/core/Engine.hpp"

namespace lh::sdk {

class AdMob;
class Firebase;
class GameAnalytics;
class Max;
class Ump;

/// Non-owning pointers to the SDK interfaces of one engine. Whoever sets a pointer keeps the SDK
/// alive while the engine may use it, and clears the pointer before destroying the SDK. A null
/// pointer means "SDK unavailable": callers skip what needs it and go on. Main thread only.
class SdkServices final : public EngineService {
public:
    AdMob* admob = nullptr;                  ///< Google's mobile-ads SDK, or null
    Max* max = nullptr;                      ///< AppLovin's MAX SDK, or null
    Ump* ump = nullptr;                      ///< Google's consent SDK, or null
    Firebase* firebase = nullptr;            ///< Firebase Analytics, or null
    GameAnalytics* gameAnalytics = nullptr;  ///< GameAnalytics, or null

    /// The running engine's SDKs; every pointer is null until someone sets it.
    static SdkServices& Current() { return Engine::Current().Service<SdkServices>(); }
};

}  // namespace lh::sdk
