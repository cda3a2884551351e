/*
 * Turns a relative name into a path in the persistent data folder, or refuses it with an error
 * line in which `what` describes the kind of file.
 */
#include "util/DataFolder.h"

#include <filesystem>

#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/platform/FileUtil.h"

namespace client {

std::optional<std::string> DataFolderFile(const std::string& name, const std::string& what) {
    const std::string& root = engine::Application::persistentDataPath();
    std::filesystem::path rel(name);
    // The length 2 is given because the null character would otherwise end the literal.
    bool bad = name.empty() || root.empty() || rel.is_absolute() ||
               name.find_first_of(std::string("\\\0", 2)) != std::string::npos || name.back() == '/';
    // Whole parts are compared: "a/../b" is refused, "a..b" passes.
    for (const auto& part : rel)
        if (part == "..") bad = true;
    if (bad) {
        engine::Debug::LogError("Refused " + what + " name '" + name + "': it must stay inside the data folder");
        return std::nullopt;
    }
    return engine::files::Join(root, name);
}

}  // namespace client
