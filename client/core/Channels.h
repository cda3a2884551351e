// Distribution channels: which build this is (test, publisher release, beta).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/Singleton.h"

namespace client {

// A new channel type has to be added in several places: here, in kChannelTypeNames, in
// ParseChannelType and ChannelTypeName, and in CreateChannel's switch, which otherwise returns
// null for it.
enum class ChannelType : int32_t { Test = 0, Quillo = 1, BetaTest = 2 };
inline constexpr std::pair<const char*, ChannelType> kChannelTypeNames[] = {
    {"Test", ChannelType::Test},
    {"Quillo", ChannelType::Quillo},
    {"BetaTest", ChannelType::BetaTest},
};

// Parses the exact enumerator name ("Test", "Quillo", "BetaTest").
std::optional<ChannelType> ParseChannelType(const std::string& name);
const char* ChannelTypeName(ChannelType t);

// The release application id: the "releaseAppId" deployment setting.
std::string ReleaseAppId();

// Ids and type are pure virtual, so each channel must supply them; the two flags default to false,
// and a channel overrides one only to claim it.
class BaseChannel {
public:
    virtual ~BaseChannel() = default;
    virtual std::string GetBundleID() = 0;
    virtual std::string GetPackageName() = 0;
    virtual bool IsInternalChannel() { return false; }
    virtual bool IsGooglePlay() { return false; }
    virtual ChannelType type() const = 0;

    // A template over the binder, so this header needs no Lua include. The pointers name virtual
    // methods, so a call on a TestChannel bound as BaseChannel still reaches the override.
    template <class M>
    static void Describe(M& m) {
        m.Method("GetBundleID", &BaseChannel::GetBundleID)
            .Method("GetPackageName", &BaseChannel::GetPackageName)
            .Method("IsInternalChannel", &BaseChannel::IsInternalChannel)
            .Method("IsGooglePlay", &BaseChannel::IsGooglePlay)
            .Property("type", &BaseChannel::type);
    }
};

class TestChannel : public BaseChannel {
public:
    // The suffix is appended with no separator: an app id ending in "phonerepair" becomes
    // "phonerepairtest".
    std::string GetBundleID() override { return ReleaseAppId() + "test"; }
    std::string GetPackageName() override { return "Vornix-TEST"; }
    bool IsInternalChannel() override { return true; }
    ChannelType type() const override { return ChannelType::Test; }
};

class QuilloChannel : public BaseChannel {
public:
    std::string GetBundleID() override { return ReleaseAppId(); }
    std::string GetPackageName() override { return "Vornix"; }
    ChannelType type() const override { return ChannelType::Quillo; }
};

// Keeps the inherited IsInternalChannel, so a beta build counts as not internal, unlike a test
// build.
class BetaTestChannel : public BaseChannel {
public:
    std::string GetBundleID() override { return ReleaseAppId() + "beta"; }
    std::string GetPackageName() override { return "Vornix-BETA"; }
    ChannelType type() const override { return ChannelType::BetaTest; }
};

class ChannelManager : public Singleton<ChannelManager> {
public:
    // Null until Init gets a name that parses, and null again after an Init with an unknown one;
    // check it before use.
    std::shared_ptr<BaseChannel> channel;
    std::string packageName = "Unset";
    std::string appVersion = "1.0.1";
    std::string resVersion = "1.0.0";

    // Declaring this overload hides the base class's Init, which the using line below brings back.
    void Init(const std::string& packageName);
    using Singleton<ChannelManager>::Init;
    // A new channel for the name; none (with an error line) when it names no channel type.
    std::shared_ptr<BaseChannel> CreateChannel(const std::string& packageName);
    // The channel's answer; true while there is no channel yet.
    bool IsInternalVersion();
    // Does nothing, so the channel and the names stay as they were.
    void Dispose() override {}

    template <class M>
    static void Describe(M& m) {
        // Init is bound through a lambda because it is overloaded and a plain
        // &ChannelManager::Init would be ambiguous.
        m.StaticProperty("instance", [] { return instance(); })
            .Field("channel", &ChannelManager::channel)
            .Field("packageName", &ChannelManager::packageName)
            .Field("appVersion", &ChannelManager::appVersion)
            .Field("resVersion", &ChannelManager::resVersion)
            .Method("Init", [](ChannelManager& c, const std::string& packageName) { c.Init(packageName); })
            .Method("CreateChannel", &ChannelManager::CreateChannel)
            .Method("IsInternalVersion", &ChannelManager::IsInternalVersion)
            .Method("Dispose", &ChannelManager::Dispose);
    }
};

}  // namespace client
