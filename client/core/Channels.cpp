/*
 * Turns a package name into the channel object that answers for this build. Init keeps the name
 * and hands it to CreateChannel, which parses it to a ChannelType and builds the matching class:
 * "BetaTest" ends as a BetaTestChannel. A name that does not parse leaves the manager without a
 * channel, and IsInternalVersion then answers true.
 */
#include "core/Channels.h"

#include "core/ClientSettings.h"
#include "engine/core/Debug.h"

namespace client {

// The match is exact and case-sensitive: "test" gives nullopt.
std::optional<ChannelType> ParseChannelType(const std::string& name) {
    if (name == "Test") return ChannelType::Test;
    if (name == "Quillo") return ChannelType::Quillo;
    if (name == "BetaTest") return ChannelType::BetaTest;
    return std::nullopt;
}

const char* ChannelTypeName(ChannelType t) {
    switch (t) {
        case ChannelType::Test:
            return "Test";
        case ChannelType::Quillo:
            return "Quillo";
        case ChannelType::BetaTest:
            return "BetaTest";
    }
    // Reached only by a value outside the enumerators, such as a cast integer 7.
    return "Test";
}

std::string ReleaseAppId() {
    return ClientSettings::GetString("releaseAppId", "com.vornix.phonerepair");
}

void ChannelManager::Init(const std::string& name) {
    packageName = name;
    channel = CreateChannel(name);
}

std::shared_ptr<BaseChannel> ChannelManager::CreateChannel(const std::string& name) {
    auto t = ParseChannelType(name);
    if (!t) {
        engine::Debug::LogError("Unknown channel type in package name: '" + name + "'");
        return nullptr;
    }
    switch (*t) {
        case ChannelType::BetaTest:
            return std::make_shared<BetaTestChannel>();
        case ChannelType::Quillo:
            return std::make_shared<QuilloChannel>();
        case ChannelType::Test:
            return std::make_shared<TestChannel>();
    }
    return nullptr;
}

bool ChannelManager::IsInternalVersion() {
    return channel ? channel->IsInternalChannel() : true;
}

}  // namespace client
