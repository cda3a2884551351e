/*
 * Opens zip packages, keeps a registry of the loaded ones and decodes their entries into objects
 * on request. Open checks the archive and its index before the package enters the registry, so a
 * failed load leaves no entry there. LoadAsset goes from name to index slot, from slot to zip
 * entry, and through the decoder registered for the slot's type; the result is kept in the slot.
 * Unload takes the package out of the registry, destroys its objects or moves them to the orphan
 * list, and deletes the package.
 */
#include "engine/assets/AssetBundle.h"

#include <zip.h>

#include <nlohmann/json.hpp>

#include "engine/assets/PackageFormat.h"
#include "engine/core/Debug.h"
#include "engine/core/PlayerLoop.h"
#include "engine/platform/FileUtil.h"

namespace engine {

namespace {

struct BundleRegistry {
    std::unordered_map<std::string, AssetBundle*> loaded;  // by package name; owned
    std::vector<AssetBundle*> order;                       // load order
    std::vector<Ref<Object>> orphans;                      // assets left alive by Unload(false)
    bool hooked = false;
};
BundleRegistry& Reg() {
    // Allocated once and not deleted, so the registry can still be used while other statics are
    // destroyed at exit.
    static auto* r = new BundleRegistry();
    return *r;
}

// Adds the reset callback once, at the first attempt to open a package. On a reset the packages go
// first, with their objects; the second call then clears what earlier Unload(false) calls left
// behind.
void HookReset() {
    BundleRegistry& r = Reg();
    if (r.hooked) return;
    r.hooked = true;
    PlayerLoop::onReset().Add([] {
        AssetBundle::UnloadAllAssetBundles(true);
        AssetBundle::UnloadOrphanedAssets();
    });
}

std::unordered_map<std::string, AssetDecoder>& Decoders() {
    static auto* d = new std::unordered_map<std::string, AssetDecoder>();
    return *d;
}

std::string Lower(std::string s) {
    // The cast matters: tolower is undefined for most negative values, and a plain char can be
    // negative for bytes above 127.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// "Assets/AssetsPackage/UI/Main.lua.bytes" -> "Main.lua"
std::string AssetObjectName(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = file.rfind('.');
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

std::optional<Bytes> ReadZipEntry(struct zip* za, int64_t index, std::string* error) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        *error = zip_strerror(za);
        return std::nullopt;
    }
    zip_file_t* f = zip_fopen_index(za, zip_uint64_t(index), 0);
    if (!f) {
        *error = zip_strerror(za);
        return std::nullopt;
    }
    Bytes out(size_t(st.size));
    zip_uint64_t got = 0;
    // zip_fread may deliver less than asked: 10 bytes can come as 6 and then 4. Zero or a negative
    // count ends the loop early with got too small, which fails below.
    while (got < st.size) {
        zip_int64_t n = zip_fread(f, out.data() + got, st.size - got);
        if (n <= 0) break;
        got += zip_uint64_t(n);
    }
    // Reading to the end lets libzip check the CRC.
    uint8_t extra;
    zip_int64_t tail = got == st.size ? zip_fread(f, &extra, 1) : -1;
    // A tail of 1 means that the entry holds more than its stated size, and a negative one is a
    // read or checksum error. An empty entry skips the loop but still goes through this check.
    bool ok = got == st.size && tail == 0;
    // The error text belongs to f, so it is copied before the close.
    if (!ok) *error = zip_file_strerror(f);
    zip_fclose(f);
    if (!ok) return std::nullopt;
    return out;
}

}  // namespace

// Registered by the asset files of this folder (AssetTypes.cpp).
void RegisterBuiltinAssetDecoders();

namespace {
void EnsureBuiltinDecoders() {
    static bool done = false;
    if (done) return;
    done = true;  // first, so the builtins' own Register calls do not come back here
    RegisterBuiltinAssetDecoders();
}
}  // namespace

void AssetDecoders::Register(const std::string& type, AssetDecoder decoder) {
    EnsureBuiltinDecoders();  // so that a later registration of a builtin type replaces it
    Decoders()[type] = std::move(decoder);
}

// The pointer leads into the map. It stays valid when other types are added, but registering the
// same type again replaces the function it points to.
const AssetDecoder* AssetDecoders::Find(const std::string& type) {
    EnsureBuiltinDecoders();
    auto it = Decoders().find(type);
    return it == Decoders().end() ? nullptr : &it->second;
}

AssetBundle::AssetBundle() : Object("AssetBundle") {}

// The body runs before the members are destroyed, so m_bytes still backs the archive here. A
// successful zip_open_from_source hands the source to the archive; it is freed directly when that
// open failed.
AssetBundle::~AssetBundle() {
    if (m_zip)
        zip_discard(m_zip);  // also frees the source
    else if (m_source)
        zip_source_free(m_source);
}

AssetBundle* AssetBundle::LoadFromFile(const std::string& path) {
    if (!files::IsFile(path)) {
        Debug::LogError("AssetBundle load failed, no such file: " + path);
        return nullptr;
    }
    return Open(nullptr, path);
}

AssetBundle* AssetBundle::LoadFromMemory(Bytes bytes, const std::string& label) {
    return Open(std::make_shared<const Bytes>(std::move(bytes)), label);
}

AssetBundle* AssetBundle::LoadFromMemory(std::shared_ptr<const Bytes> bytes, const std::string& label) {
    if (!bytes) {
        Debug::LogError("AssetBundle load failed, no data: " + label);
        return nullptr;
    }
    return Open(std::move(bytes), label);
}

AssetBundle* AssetBundle::Open(std::shared_ptr<const Bytes> bytes, const std::string& label) {
    HookReset();
    auto fail = [&](const std::string& why) -> AssetBundle* {
        Debug::LogError("AssetBundle load failed, " + label + " is not a valid package: " + why);
        return nullptr;
    };
    if (bytes ? bytes->empty() : files::FileSize(label) <= 0) return fail("empty data");

    // Until release() below, the unique_ptr owns the half-built package, so each early return also
    // closes the archive.
    std::unique_ptr<AssetBundle> b(new AssetBundle());
    b->m_label = label;
    // The buffer source neither copies the bytes nor frees them (the 0 passed below), so the
    // package must hold them while the archive is open.
    b->m_bytes = bytes;
    zip_error_t ze;
    zip_error_init(&ze);
    // A package file stays open and its entries are read from it when asked for: its bytes
    // are not held in memory.
    b->m_source = bytes ? zip_source_buffer_create(bytes->data(), bytes->size(), 0, &ze)
                        : zip_source_file_create(label.c_str(), 0, -1, &ze);
    if (!b->m_source) return fail(zip_error_strerror(&ze));
    b->m_zip = zip_open_from_source(b->m_source, ZIP_RDONLY | ZIP_CHECKCONS, &ze);
    if (!b->m_zip) {
        std::string why = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        return fail(why);
    }
    zip_int64_t indexEntry = zip_name_locate(b->m_zip, package::kIndexEntry, 0);
    if (indexEntry < 0) return fail("no package index");
    std::string err;
    auto indexBytes = ReadZipEntry(b->m_zip, indexEntry, &err);
    if (!indexBytes) return fail("unreadable index (" + err + ")");
    try {
        auto j = nlohmann::json::parse(indexBytes->begin(), indexBytes->end());
        // On a non-const json object, operator[] adds a missing key as null, so absent and
        // mistyped fields fail the same type tests.
        if (!j.is_object() || !j["name"].is_string() || !j["assets"].is_array())
            return fail("malformed index");
        if (!j["format"].is_number_integer() || j["format"].get<int>() != package::kFormatVersion)
            return fail("unsupported package format");
        b->m_bundleName = j["name"].get<std::string>();
        if (b->m_bundleName.empty()) return fail("malformed index");
        for (auto& a : j["assets"]) {
            if (!a.is_object() || !a["path"].is_string() || !a["type"].is_string())
                return fail("malformed index");
            std::string path = a["path"].get<std::string>();
            zip_int64_t zi = zip_name_locate(b->m_zip, path.c_str(), 0);
            if (zi < 0) return fail("index names a missing entry " + path);
            if (b->m_byName.count(path)) return fail("index names " + path + " twice");
            // The same i indexes m_names, m_types, m_zipIndex and later m_loaded, so these vectors
            // must grow together.
            int i = int(b->m_names.size());
            b->m_byName[path] = i;
            // emplace keeps the first entry: of "UI/A.png" and "ui/a.png" the one earlier in the
            // index answers for "Ui/a.PNG", while each is still found by its exact path.
            b->m_byLower.emplace(Lower(path), i);
            b->m_names.push_back(std::move(path));
            b->m_types.push_back(a["type"].get<std::string>());
            b->m_zipIndex.push_back(zi);
        }
    } catch (const std::exception& e) {
        return fail(std::string("malformed index (") + e.what() + ")");
    }
    b->m_loaded.resize(b->m_names.size());

    BundleRegistry& r = Reg();
    // The name comes from the index, so a duplicate can be detected no sooner than this. The
    // refused package is closed as b goes out of scope.
    if (r.loaded.count(b->m_bundleName)) {
        Debug::LogError("AssetBundle load refused: the package '" + b->m_bundleName + "' (" + label +
                        ") is already loaded");
        return nullptr;
    }
    b->SetName(b->m_bundleName);
    AssetBundle* out = b.release();
    r.loaded[out->m_bundleName] = out;
    r.order.push_back(out);
    return out;
}

int AssetBundle::Locate(const std::string& assetName) const {
    auto it = m_byName.find(assetName);
    if (it != m_byName.end()) return it->second;
    auto lt = m_byLower.find(Lower(assetName));
    return lt == m_byLower.end() ? -1 : lt->second;
}

std::string AssetBundle::GetAssetType(const std::string& assetName) const {
    int i = Locate(assetName);
    return i < 0 ? std::string() : m_types[size_t(i)];
}

std::optional<Bytes> AssetBundle::ReadEntry(const std::string& assetName) const {
    int i = Locate(assetName);
    if (i < 0) return std::nullopt;
    std::string err;
    auto bytes = ReadZipEntry(m_zip, m_zipIndex[size_t(i)], &err);
    if (!bytes)
        Debug::LogError("AssetBundle " + m_bundleName + ": cannot read " + assetName + " (" + err + ")");
    return bytes;
}

Object* AssetBundle::LoadAsset(const std::string& assetName) {
    int i = Locate(assetName);
    if (i < 0) return nullptr;
    size_t k = size_t(i);
    // A slot whose ref gives null counts as not loaded and is decoded again. Failed decodes are
    // not remembered either, so the next request retries them.
    if (Object* o = m_loaded[k].get()) return o;
    auto bytes = ReadEntry(m_names[k]);
    if (!bytes) return nullptr;
    const AssetDecoder* dec = AssetDecoders::Find(m_types[k]);
    if (!dec) {
        Debug::LogError("AssetBundle " + m_bundleName + ": " + m_names[k] + " has the unknown asset type " +
                        m_types[k]);
        return nullptr;
    }
    AssetDecodeContext ctx{m_names[k], m_label, this};
    std::unique_ptr<Object> obj;
    try {
        obj = (*dec)(std::move(*bytes), ctx);
    } catch (const std::exception& e) {
        Debug::LogError("AssetBundle " + m_bundleName + ": cannot decode " + m_names[k] + " (" + e.what() +
                        ")");
        return nullptr;
    }
    if (!obj) return nullptr;  // the decoder logged why
    if (obj->name().empty()) obj->SetName(AssetObjectName(m_names[k]));
    Object* raw = obj.release();
    m_loaded[k] = Ref<Object>(raw);
    return raw;
}

std::vector<Object*> AssetBundle::LoadAllAssets() {
    std::vector<Object*> out;
    // Assets that fail to load are left out, so the result can be shorter than the name list and
    // positions need not match.
    for (size_t i = 0; i < m_names.size(); ++i)
        if (Object* o = LoadAsset(m_names[i])) out.push_back(o);
    return out;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    BundleRegistry& r = Reg();
    auto it = r.loaded.find(m_bundleName);
    // The package leaves the registry before its assets are destroyed, so code that runs during
    // their destruction no longer finds it there.
    if (it != r.loaded.end() && it->second == this) r.loaded.erase(it);
    std::erase(r.order, this);
    for (auto& ref : m_loaded) {
        Object* o = ref.get();
        if (!o) continue;
        if (unloadAllLoadedObjects)
            o->DestroyObjectImmediate();
        else
            r.orphans.push_back(ref);
    }
    m_loaded.clear();
    // Must stay the last statement: no member may be touched afterwards.
    delete this;
}

std::vector<AssetBundle*> AssetBundle::GetAllLoadedAssetBundles() {
    return Reg().order;
}

AssetBundle* AssetBundle::FindLoaded(const std::string& bundleName) {
    auto it = Reg().loaded.find(bundleName);
    return it == Reg().loaded.end() ? nullptr : it->second;
}

void AssetBundle::UnloadAllAssetBundles(bool unloadAllObjects) {
    // Works on a copy, because each Unload erases its package from the order list. Packages loaded
    // as A, B, C are unloaded as C, B, A.
    auto all = Reg().order;
    for (auto it = all.rbegin(); it != all.rend(); ++it) (*it)->Unload(unloadAllObjects);
}

void AssetBundle::UnloadOrphanedAssets() {
    // The list is moved out first, so a change to the registry's list during destruction does not
    // disturb the loop.
    auto orphans = std::move(Reg().orphans);
    Reg().orphans.clear();
    for (auto& ref : orphans)
        if (Object* o = ref.get()) o->DestroyObjectImmediate();
}

}  // namespace engine
