/*
 * Maps asset file extensions to type names and turns queued assets into the bytes of a zip
 * archive. Add only stores entries in memory; Build sorts them, writes a JSON index followed by
 * the assets into a libzip memory buffer, then reads that buffer back. Build is const and leaves
 * the queue untouched, so it can be called again. Failures come back as an empty optional, with a
 * message if the caller passed a string for it.
 */
#include "engine/assets/PackageFormat.h"

#include <zip.h>

#include <algorithm>
#include <nlohmann/json.hpp>

namespace engine::package {

namespace {
std::string Lower(std::string s) {
    // The cast matters: std::tolower is undefined for negative values, which plain char can hold
    // for non-ASCII bytes.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
bool EndsWith(const std::string& s, const char* suffix) {
    size_t n = std::char_traits<char>::length(suffix);
    // The size test comes first because s.size() - n would wrap around for a string shorter than
    // the suffix.
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}
}  // namespace

// Case is ignored and only the end of the path counts: "UI/Phone.PNG" gives Texture2D, while
// "a.prefab.txt" gives TextAsset.
std::string AssetTypeForPath(const std::string& path) {
    std::string p = Lower(path);
    if (EndsWith(p, ".prefab") || EndsWith(p, ".gltf") || EndsWith(p, ".glb")) return "Prefab";
    if (EndsWith(p, ".png")) return "Texture2D";
    if (EndsWith(p, ".sprite")) return "Sprite";
    if (EndsWith(p, ".mat")) return "Material";
    if (EndsWith(p, ".obj")) return "Mesh";
    if (EndsWith(p, ".anim")) return "AnimationClip";
    if (EndsWith(p, ".controller")) return "AnimatorController";
    if (EndsWith(p, ".particles")) return "ParticleSystemAsset";
    if (EndsWith(p, ".skeleton")) return "SkeletonData";
    if (EndsWith(p, ".skinmesh")) return "SkinnedMesh";
    if (EndsWith(p, ".anicurve")) return "AniCurve";
    if (EndsWith(p, ".wav") || EndsWith(p, ".ogg")) return "AudioClip";
    return "TextAsset";
}

void PackageWriter::Add(std::string assetPath, std::string type, std::vector<uint8_t> bytes, bool compress) {
    m_entries.push_back({std::move(assetPath), std::move(type), std::move(bytes), compress});
}

std::optional<std::vector<uint8_t>> PackageWriter::Build(std::string* error) const {
    auto fail = [&](const std::string& what) -> std::optional<std::vector<uint8_t>> {
        if (error) *error = what;
        return std::nullopt;
    };
    std::vector<const Entry*> sorted;
    for (auto& e : m_entries) sorted.push_back(&e);
    std::sort(sorted.begin(), sorted.end(), [](const Entry* a, const Entry* b) { return a->path < b->path; });
    // After sorting, equal paths are neighbours, so comparing each entry with the one before finds
    // every duplicate.
    for (size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i]->path == sorted[i - 1]->path) return fail("asset path added twice: " + sorted[i]->path);

    // An ordered_json keeps keys in insertion order, so the index text depends only on the name
    // and the sorted entries.
    nlohmann::ordered_json index;
    index["format"] = kFormatVersion;
    index["name"] = m_name;
    index["assets"] = nlohmann::ordered_json::array();
    for (auto* e : sorted) index["assets"].push_back({{"path", e->path}, {"type", e->type}});
    std::string indexText = index.dump(1);

    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &ze);
    if (!src) return fail(zip_error_strerror(&ze));
    zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, &ze);
    if (!za) {
        std::string msg = zip_error_strerror(&ze);
        zip_source_free(src);
        return fail(msg);
    }
    // The archive owns src once opened, and closing it drops that reference. The extra one taken
    // here keeps the buffer alive for reading back, and each exit below must free it.
    zip_source_keep(src);

    auto add = [&](const std::string& name, const void* data, size_t size, bool compress) -> bool {
        // The final 0 means libzip neither copies nor frees the data, so indexText and the
        // entries' bytes must outlive zip_close, which does the actual reading.
        zip_source_t* s = zip_source_buffer(za, data, size, 0);
        if (!s) return false;
        // Without an overwrite flag a name already in the archive is an error, so an asset named
        // like the index entry makes Build fail.
        zip_int64_t idx = zip_file_add(za, name.c_str(), s, ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            zip_source_free(s);
            return false;
        }
        zip_uint64_t i = zip_uint64_t(idx);
        // 1980-01-01 00:00, the zip epoch: fixed, whatever the clock and time zone.
        zip_file_set_dostime(za, i, 0, (1 << 5) | 1, 0);
        // The upper 16 bits hold the Unix mode: octal 0100644 is a regular file with rw-r--r--
        // permissions.
        zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX, zip_uint32_t(0100644) << 16);
        zip_set_file_compression(za, i, compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, compress ? 9 : 0);
        return true;
    };
    bool ok = add(kIndexEntry, indexText.data(), indexText.size(), true);
    // The && stops adding after the first failure, so zip_strerror below still describes that one.
    for (auto* e : sorted) ok = ok && add(e->path, e->bytes.data(), e->bytes.size(), e->compress);
    if (!ok) {
        std::string msg = zip_strerror(za);
        zip_discard(za);
        zip_source_free(src);
        return fail(msg);
    }
    if (zip_close(za) != 0) {
        std::string msg = zip_strerror(za);
        // A failed zip_close leaves the archive open, so it has to be discarded explicitly.
        zip_discard(za);
        zip_source_free(src);
        return fail(msg);
    }
    std::vector<uint8_t> out;
    if (zip_source_open(src) == 0) {
        zip_source_seek(src, 0, SEEK_END);
        zip_int64_t size = zip_source_tell(src);
        zip_source_seek(src, 0, SEEK_SET);
        if (size > 0) {
            out.resize(size_t(size));
            zip_int64_t n = zip_source_read(src, out.data(), zip_uint64_t(size));
            // A short read clears the buffer, so it ends in the same failure as an empty or
            // unopenable source.
            if (n != size) out.clear();
        }
        zip_source_close(src);
    }
    zip_source_free(src);
    if (out.empty()) return fail("cannot read back the archive");
    return out;
}

}  // namespace engine::package
