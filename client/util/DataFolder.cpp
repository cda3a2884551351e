#include "util/DataFolder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/platform/FileUtil.h"

namespace client {

namespace {

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower((unsigned char)a) == std::tolower((unsigned char)b);
           });
}

// The client's own files: the content ("AssetBundles", its staging folder, journal and
// repair list) and the preferences.
bool Reserved(const std::string& first) {
    return StartsWithNoCase(first, "AssetBundles") || StartsWithNoCase(first, "prefs.json");
}

}  // namespace

std::optional<std::string> DataFolderName(const std::string& name, const std::string& what) {
    const std::string& root = engine::Application::persistentDataPath();
    std::filesystem::path rel(name);
    bool bad = name.empty() || root.empty() || rel.is_absolute() ||
               name.find_first_of(std::string("\\\0", 2)) != std::string::npos || name.back() == '/';
    for (const auto& part : rel)
        if (part == ".." || part == ".") bad = true;
    if (bad) {
        engine::Debug::LogError("Refused " + what + " name '" + name +
                                "': it must stay inside the data folder");
        return std::nullopt;
    }
    std::string first = rel.begin()->string();
    if (Reserved(first)) {
        engine::Debug::LogError("Refused " + what + " name '" + name + "': " + first +
                                " belongs to the client (content or preferences)");
        return std::nullopt;
    }
    return name;
}

std::string DataFolderPath(const std::string& name) {
    return engine::files::Join(engine::Application::persistentDataPath(), name);
}

std::optional<std::string> DataFolderFile(const std::string& name, const std::string& what) {
    if (!DataFolderName(name, what)) return std::nullopt;
    return DataFolderPath(name);
}

std::optional<std::string> ReadDataFile(const std::string& name) {
    return engine::files::ReadTextIn(engine::Application::persistentDataPath(), name);
}

bool WriteDataFile(const std::string& name, const void* data, size_t size) {
    return engine::files::WriteBytesIn(engine::Application::persistentDataPath(), name, data, size);
}

}  // namespace client
