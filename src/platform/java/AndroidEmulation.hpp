#pragma once
// The desktop's stand-in for Android: exactly the Java classes and members the kit calls, and
// every other class or member a Java exception.
//
//   engine player class      static "currentActivity" (the activity)
//   activity                 "getApplicationContext", "getSystemService", "startActivity"
//   application context      "getSystemService"
//   android.widget.Toast     static "makeText", "LENGTH_SHORT", "LENGTH_LONG"; "show"
//   android.content.Intent   constructor without arguments; "setAction"
//   android.net.wifi.WifiManager  static "ACTION_PICK_WIFI_NETWORK"
//   com.quillfern.device.QFMonetization  static "logMessage", "logWarning", "logError" (lines in
//                            kit.log), "getAdvertisingId" (a random id kept in the data directory)

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/java/JavaRuntime.hpp"
#include "platform/java/ToastPresenter.hpp"
#include "platform/java/WifiPickerPresenter.hpp"

namespace lh::java {

/// The emulated Android runtime. Thread-safe. The presenters must outlive it.
class AndroidEmulation final : public JavaRuntime {
public:
    /// Class of the object that "currentActivity" holds.
    static constexpr std::string_view kActivityClass = "android.app.Activity";
    /// Class of the object that "getApplicationContext" returns.
    static constexpr std::string_view kApplicationClass = "android.app.Application";
    /// Value of WifiManager.ACTION_PICK_WIFI_NETWORK.
    static constexpr std::string_view kActionPickWifiNetwork = "android.net.wifi.PICK_WIFI_NETWORK";
    /// Name of the maker's logger file in the data directory.
    static constexpr std::string_view kKitLogFile = "kit.log";
    /// Name of the file in the data directory that keeps the advertising id.
    static constexpr std::string_view kAdvertisingIdFile = "advertising_id";

    /// Emulates the classes over `dataDir`; toasts and the Wi-Fi picker go to the presenters.
    AndroidEmulation(std::filesystem::path dataDir, ToastPresenter& toasts,
                     WifiPickerPresenter& wifiPicker);

    /// JavaRuntime, over the emulated classes listed above.
    ClassRef FindClass(std::string_view name) override;
    JavaValue GetStaticField(const ClassRef& cls, std::string_view field) override;
    JavaValue CallStatic(const ClassRef& cls, std::string_view method,
                         const std::vector<JavaValue>& args) override;
    JavaValue Call(const ObjectRef& object, std::string_view method,
                   const std::vector<JavaValue>& args) override;
    ObjectRef NewObject(const ClassRef& cls, const std::vector<JavaValue>& args) override;
    void ReleaseClass(const ClassRef& cls) override;
    void ReleaseObject(const ObjectRef& object) override;

    /// Number of class handles and object references not yet released (leak checks in tests).
    std::size_t LiveReferenceCount() const;

private:
    enum class Kind { Activity, Application, Toast, Intent, WifiManager };
    struct Entity {
        Entity(Kind entityKind, std::string_view entityClass)
            : kind(entityKind), className(entityClass) {}
        Kind kind;
        std::string className;
        std::string text;     // toast text or intent action
        bool isLong = false;  // toast duration
    };

    std::string ClassNameOf(const ClassRef& cls) const;
    std::shared_ptr<Entity> EntityOf(const ObjectRef& object) const;
    ObjectRef NewRef(const std::shared_ptr<Entity>& entity);
    bool IsContext(const JavaValue& value) const;
    JavaValue CallLogger(std::string_view method, const std::vector<JavaValue>& args);
    std::string AdvertisingId();
    void AppendKitLog(std::string_view level, std::string_view message);

    const std::filesystem::path m_dataDir;
    ToastPresenter& m_toasts;
    WifiPickerPresenter& m_wifiPicker;

    // Guards every member below: the kit calls in from the main thread and from SDK threads.
    mutable std::mutex m_mutex;
    std::uint64_t m_nextId = 1;
    std::map<std::uint64_t, std::string> m_classes;
    std::map<std::uint64_t, std::shared_ptr<Entity>> m_objects;
    std::shared_ptr<Entity> m_activity;
    std::shared_ptr<Entity> m_application;
    std::shared_ptr<Entity> m_wifiManager;
    std::string m_advertisingId;

    // Guards kit.log: its lines come from any thread, in the order they were written.
    std::mutex m_kitLogMutex;
};

}  // namespace lh::java
