/*
 * Finds a resource by its extensionless path, decodes it and keeps it under that path, so later
 * loads of the same path return the same object while it lives. Load consults the cache first and
 * only then searches the folder on disk; a failed load leaves nothing in the cache. The first Load
 * also registers UnloadAll with the player loop's reset, which empties the cache again.
 */
#include "engine/assets/Resources.h"

#include <filesystem>
#include <unordered_map>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetPaths.h"
#include "engine/assets/PackageFormat.h"
#include "engine/core/Debug.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Time.h"
#include "engine/platform/FileUtil.h"

namespace engine {

namespace {
struct State {
    std::string folder;
    std::unordered_map<std::string, Ref<Object>> cache;
    bool hooked = false;
};
State& ResourceCache() {
    static auto* s = new State();
    return *s;
}
}  // namespace

// Decodes one asset file the way a package entry is decoded (AssetTypes.cpp).
std::unique_ptr<Object> DecodeAssetFile(const std::string& type, Bytes&& bytes, const std::string& path);

std::string Resources::Folder() {
    return ResourceCache().folder.empty() ? files::Join(Application::builtinPath(), "Resources")
                                          : ResourceCache().folder;
}
void Resources::SetFolder(std::string folder) {
    ResourceCache().folder = std::move(folder);
}

Object* Resources::Load(const std::string& path) {
    State& s = ResourceCache();
    if (!s.hooked) {
        s.hooked = true;
        PlayerLoop::onReset().Add([] { Resources::UnloadAll(); });
    }
    // An entry can outlive its object: when the Ref gives null, the path is loaded afresh and the
    // entry replaced below.
    if (auto it = s.cache.find(path); it != s.cache.end())
        if (Object* o = it->second.get()) return o;
    if (!assets::IsSafeRelativePath(path)) {
        Debug::LogError("Resources.Load refused the path '" + path + "'");
        return nullptr;
    }
    namespace fs = std::filesystem;
    fs::path base = fs::path(Folder()) / path;
    fs::path found;
    std::error_code ec;
    if (fs::is_directory(base.parent_path(), ec)) {
        std::string stem = base.filename().string();
        for (auto& e : fs::directory_iterator(base.parent_path(), ec)) {
            if (!e.is_regular_file()) continue;
            std::string n = e.path().filename().string();
            // The name must be the stem plus exactly one extension: for UIRoot, UIRoot.prefab
            // matches while UIRootB.prefab and UIRoot.old.prefab do not. The size test comes first
            // because it makes the index at stem.size() valid.
            if (n.size() > stem.size() && n.compare(0, stem.size(), stem) == 0 && n[stem.size()] == '.' &&
                n.substr(stem.size()).find('.', 1) == std::string::npos) {
                found = e.path();
                break;
            }
        }
    }
    if (found.empty()) return nullptr;
    auto bytes = files::ReadBytes(found.string());
    if (!bytes) return nullptr;
    auto obj =
        DecodeAssetFile(package::AssetTypeForPath(found.string()), std::move(*bytes), "Resources/" + path);
    if (!obj) return nullptr;
    if (obj->name().empty()) obj->SetName(base.filename().string());
    Object* raw = obj.release();
    s.cache[path] = Ref<Object>(raw);
    return raw;
}

void Resources::UnloadAll() {
    // The map is moved out before anything is destroyed, so a Load or UnloadAll made during
    // destruction works on the shared map and cannot disturb this loop.
    auto cache = std::move(ResourceCache().cache);
    ResourceCache().cache.clear();
    for (auto& [k, ref] : cache)
        if (Object* o = ref.get()) o->DestroyObjectImmediate();
}

}  // namespace engine
