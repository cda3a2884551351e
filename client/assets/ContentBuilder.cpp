/*
 * Turns a content source tree into packages, either as a finished release on disk or as a view in
 * memory that is packed on demand. ScanSource does the reading for both: it checks the rules,
 * gives files to packages, imports models and works out dependencies. For a release, BuildContent
 * has Build choose keys and versions, then pack, encipher, hash, sign and write. For the view,
 * ReadContentSource copies the scan into a ContentSourceView, from which PackSourcePackage and
 * PackSourceManifest pack later. Problems are thrown by Fail and become an error text in
 * BuildContent and ReadContentSource, worded by CaughtMessage.
 */
#include "assets/ContentBuilder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "assets/AssetBundleConfig.h"
#include "assets/ContentSignature.h"
#include "assets/CryptorUtils.h"
#include "assets/GltfImport.h"
#include "assets/ReleaseRecord.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AssetPaths.h"
#include "engine/assets/PackageFormat.h"
#include "engine/platform/FileUtil.h"

namespace client {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// Not derived from std::exception, so a handler for library exceptions, such as the JSON one in
// ParseJsonOrFail, lets it pass with its text unchanged.
struct BuildError {
    std::string message;
};
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw BuildError{where + ": " + what};
}

// Called in a catch block: the message of the exception being handled. A build error says its
// own text, a file error its path and reason, another `prefix` and what it says; anything else
// goes on up.
std::string CaughtMessage(const char* prefix) {
    try {
        // Rethrows the exception the caller is handling so that the handlers below can sort it by
        // type. Outside a catch block this would call std::terminate.
        throw;
    } catch (const BuildError& e) {
        return e.message;
    } catch (const fs::filesystem_error& e) {
        // filesystem_error derives from std::exception, so its handler has to stay ahead of the
        // general one or the path would be lost.
        return e.path1().string() + ": " + e.code().message();
    } catch (const std::exception& e) {
        return prefix + std::string(e.what());
    }
}

std::string Trim(std::string s) {
    // std::isspace is undefined for negative values, so bytes above 0x7f have to reach it as
    // unsigned char.
    auto sp = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!s.empty() && sp(static_cast<unsigned char>(s.back()))) s.pop_back();
    size_t i = 0;
    while (i < s.size() && sp(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(i);
}

Bytes ReadFileOrFail(const fs::path& p) {
    auto b = engine::files::ReadBytes(p.string());
    if (!b) Fail(p.string(), "cannot read the file");
    return std::move(*b);
}

void WriteOrFail(const fs::path& p, const Bytes& b) {
    if (!engine::files::WriteBytes(p.string(), b)) Fail(p.string(), "cannot write the file");
}
void WriteOrFail(const fs::path& p, const std::string& s) {
    WriteOrFail(p, Bytes(s.begin(), s.end()));
}

// Three or more "."-separated parts, the first three decimal numbers (further parts, as in
// "1.0.1.b", are ignored by the client); no white space.
bool IsVersionText(const std::string& v) {
    if (v.size() > 256 ||
        std::any_of(v.begin(), v.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; }))
        return false;
    // Walks the text one part at a time. "1.0" ends with parts at 2 and is refused, "1.0.0"
    // reaches 3 and passes. In "1.0." the last round starts at the end of the text, gets an empty
    // part and fails.
    int parts = 0;
    size_t start = 0;
    for (;;) {
        size_t dot = v.find('.', start);
        std::string part = v.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (part.empty()) return false;
        // Only parts 0 to 2 must be digits; from the fourth on, a part just has to be non-empty.
        if (parts < 3 &&
            !std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isdigit(c); }))
            return false;
        ++parts;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts >= 3;
}

// JSON nested deeper than this is refused before anything walks it (the reference walk
// below recurses once per level).
constexpr int kMaxJsonDepth = 256;

nlohmann::json ParseJsonOrFail(const Bytes& b, const fs::path& file) {
    try {
        // The callback runs while the parser is still working, so a document that is too deep is
        // stopped there and no complete tree is built. Fail throws a BuildError, which the handler
        // for JSON exceptions below does not catch, so the depth message is not reported as
        // invalid JSON.
        return nlohmann::json::parse(
            b.begin(), b.end(), [&](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
                if (depth > kMaxJsonDepth)
                    Fail(file.string(),
                         "the document is nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
                // Returning true keeps the value; false would drop it from the result.
                return true;
            });
    } catch (const nlohmann::json::exception& e) {
        Fail(file.string(), std::string("invalid JSON: ") + e.what());
    }
}

// True for a path with a component that starts with a dot, at whatever level, and for ".meta"
// files. Expects a path relative to the tree being walked, so that dotted folders above that tree
// do not hide everything in it.
bool Hidden(const fs::path& rel) {
    for (auto& part : rel)
        if (!part.empty() && part.string().front() == '.') return true;
    return rel.extension() == ".meta";
}

// Collects {"asset": "<path>"} references anywhere in a JSON document.
void CollectRefs(const nlohmann::json& j, std::vector<std::string>& out) {
    if (j.is_object()) {
        auto it = j.find("asset");
        // Only an object whose single member is a string "asset" is a reference. {"asset":
        // "a.png", "size": 2} is walked like other objects and its "asset" text is not collected.
        // Repeated references are added again, in document order.
        if (it != j.end() && it->is_string() && j.size() == 1) {
            out.push_back(it->get<std::string>());
            return;
        }
        for (auto& [k, v] : j.items()) CollectRefs(v, out);
    } else if (j.is_array()) {
        for (auto& v : j) CollectRefs(v, out);
    }
}

struct Asset {
    std::string path;  // below Assets/AssetsPackage/
    std::string type;
    fs::path file;
    std::vector<std::string> refs;
    // Index into Scan::packages. ScanSource rewrites it when it drops packages, so it must change
    // together with the order of that list.
    size_t package = 0;
    std::optional<Bytes> bytes;  // made by the build (imported models), else the file's
};

// Imported models give a copy of their made bytes. Other assets are read from disk at each call,
// so the scan does not hold the contents of the whole tree in memory.
Bytes AssetBytes(const Asset& a) {
    return a.bytes ? *a.bytes : ReadFileOrFail(a.file);
}

// One rule and what becomes of it. ScanSource fills everything up to allDeps; Build adds the file
// and its hash.
struct Package {
    std::string rulePath, name;
    bool encrypt = false;
    // Indices into Scan::assets, in order of asset path.
    std::vector<size_t> assets;
    size_t failedImports = 0;
    // Names of the packages that this one's assets refer to directly, without itself.
    std::set<std::string> deps;
    // Direct and indirect dependencies, sorted by name and without the package itself. This is not
    // a load order.
    std::vector<std::string> allDeps;
    // The bytes as written to disk, so already enciphered when encrypt is set; hash is taken over
    // these same bytes.
    Bytes file;
    std::string hash;
};

void CopyTree(const fs::path& from, const fs::path& to) {
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file()) files.push_back(it->path());
    // Directory iteration has no specified order, so sorting makes the copy, and the file an error
    // names first, the same on each run.
    std::sort(files.begin(), files.end());
    for (auto& f : files) {
        fs::path rel = fs::relative(f, from);
        if (Hidden(rel)) continue;
        WriteOrFail(to / rel, ReadFileOrFail(f));
    }
}

// The signers and the public key lines the built-in folder is to trust.
struct Signing {
    std::vector<ContentSignature::Signer> signers;
    std::vector<std::string> publicKeys;

    // Keeps the first occurrence of a key line and the order of adding, so a key that is both a
    // signer's and listed in a key file is written once.
    void AddKeyLine(const std::string& line) {
        if (std::find(publicKeys.begin(), publicKeys.end(), line) == publicKeys.end())
            publicKeys.push_back(line);
    }
    void AddKeyFile(const fs::path& file) {
        Bytes b = ReadFileOrFail(file);
        std::string error;
        auto lines = ContentSignature::KeyLines(std::string(b.begin(), b.end()), &error);
        if (!lines) Fail(file.string(), error);
        for (auto& line : *lines) AddKeyLine(line);
    }
    // "<file>.sig": one line per signer.
    std::string SignatureFile(const Bytes& bytes) const {
        // The lines follow the order of signers. One signer that cannot sign fails the whole
        // build, so a signature file is not written with lines left out.
        std::string out;
        for (auto& s : signers) {
            std::string line = s.Sign(bytes);
            if (line.empty()) Fail("--sign-key", "the signature cannot be made");
            out += line + "\n";
        }
        return out;
    }
};

Signing LoadSigning(const ContentBuildOptions& o) {
    Signing s;
    for (auto& file : o.signKeys) {
        std::string error;
        auto signer = ContentSignature::Signer::Load(file, &error);
        if (!signer) Fail(file, error);
        // A signer's own public key is trusted without being listed again in the options. These
        // keys come first, then the ones from the public key files.
        s.AddKeyLine(signer->PublicKeyLine());
        s.signers.push_back(std::move(*signer));
    }
    for (auto& file : o.publicKeys) s.AddKeyFile(file);
    return s;
}

// The default stands in only for a file that does not exist. A blank file gives an empty text,
// which for a version then fails IsVersionText.
std::string ReadTrimmedOr(const fs::path& p, const std::string& def) {
    if (!fs::is_regular_file(p)) return def;
    Bytes b = ReadFileOrFail(p);
    return Trim(std::string(b.begin(), b.end()));
}

// The source tree as the packer reads it: the rules, every file given to the most
// specific rule that covers it (models imported), and the references between packages.
struct Scan {
    nlohmann::json rules;
    fs::path rulesFile, assetsRoot;
    std::string builtinFolder;
    std::vector<Package> packages;
    std::vector<Asset> assets;
    // Package names claimed by the rules, used to find clashes. A package that is later left out
    // because its models failed keeps its name here.
    std::set<std::string> names;
    std::map<std::string, size_t> packageByName;
    std::string mapPackage;
    std::vector<std::string> warnings;  // "<file>: <what is wrong>" per model left out
};

// Reads and checks the whole source tree without writing anything, and throws on the first problem
// except a failed model import, which is only a warning. The steps depend on each other: rules
// first, then files given to rules, then models imported and empty packages dropped, and
// references last, since they need the final package indices.
Scan ScanSource(const fs::path& src) {
    Scan sc;
    sc.rulesFile = src / "pack.json";
    const fs::path& rulesFile = sc.rulesFile;
    if (!fs::is_regular_file(rulesFile)) Fail(rulesFile.string(), "the rules file is missing");
    sc.rules = ParseJsonOrFail(ReadFileOrFail(rulesFile), rulesFile);
    const nlohmann::json& rules = sc.rules;
    if (!rules.is_object() || !rules.contains("packages") || !rules["packages"].is_array())
        Fail(rulesFile.string(), "needs a \"packages\" list");
    sc.assetsRoot = src / "Assets" / AssetBundleConfig::AssetsFolderName;
    const fs::path& assetsRoot = sc.assetsRoot;
    if (!fs::is_directory(assetsRoot)) Fail(assetsRoot.string(), "the asset folder is missing");
    // value() gives the default only when the entry is absent; an entry that is not a string
    // throws a JSON type error, which ends the scan. "encrypt" below behaves the same way for a
    // value that is not a boolean.
    sc.builtinFolder = rules.value("builtin", std::string("Builtin"));
    std::vector<Package>& packages = sc.packages;
    std::set<std::string>& names = sc.names;
    sc.mapPackage = AssetBundleConfig::AssetBundleName(AssetBundleConfig::AssetsPathMapFileName);
    const std::string& mapPackage = sc.mapPackage;

    // Rules.
    for (auto& r : rules["packages"]) {
        if (!r.is_object() || !r.contains("path") || !r["path"].is_string())
            Fail(rulesFile.string(), "every package rule needs a \"path\"");
        Package p;
        // Trailing slashes are removed because the cover test below expects the '/' right after
        // the rule path. With "UI/" it would look at index 3 of "UI/a.png", which is 'a', and the
        // rule would cover nothing.
        p.rulePath = r["path"].get<std::string>();
        while (!p.rulePath.empty() && p.rulePath.back() == '/') p.rulePath.pop_back();
        if (!engine::assets::IsSafeRelativePath(p.rulePath))
            Fail(rulesFile.string(),
                 "rule path '" + p.rulePath + "' must be a relative path inside the asset folder");
        if (!fs::exists(assetsRoot / p.rulePath))
            Fail(rulesFile.string(),
                 "rule path '" + p.rulePath + "' does not exist in " + assetsRoot.string());
        if (p.rulePath == AssetBundleConfig::AssetsPathMapFileName)
            Fail(rulesFile.string(), "'" + p.rulePath + "' is written by the packer and cannot be packed");
        p.encrypt = r.value("encrypt", false);
        p.name = AssetBundleConfig::AssetBundleName(p.rulePath);
        // The mapping package's name is reserved, because Build adds that package itself next to
        // the ones from the rules.
        if (p.name == mapPackage || !names.insert(p.name).second)
            Fail(rulesFile.string(), "two rules give the package name " + p.name);
        packages.push_back(std::move(p));
    }

    // Files, each to the most specific rule that covers it. A model (glTF) that cannot be
    // imported is one warning and is left out; the files its buffers name are not packed.
    std::vector<Asset>& assets = sc.assets;
    std::map<std::string, size_t> assetByPath;
    {
        std::vector<fs::path> files;
        for (auto it = fs::recursive_directory_iterator(assetsRoot); it != fs::recursive_directory_iterator();
             ++it)
            if (it->is_regular_file()) files.push_back(it->path());
        std::sort(files.begin(), files.end());
        std::vector<Asset> found;
        for (auto& f : files) {
            fs::path rel = fs::relative(f, assetsRoot);
            if (Hidden(rel)) continue;
            std::string path = rel.generic_string();
            int best = -1;
            size_t bestLen = 0;
            for (size_t i = 0; i < packages.size(); ++i) {
                const std::string& rp = packages[i].rulePath;
                // A rule covers its own path, or paths that continue it with a '/'. The rule
                // "UI/Icons" has 8 characters, so it covers "UI/Icons/a.png", but not
                // "UI/IconsOld/a.png", where index 8 is 'O'.
                bool covers = path == rp || (path.size() > rp.size() && path.compare(0, rp.size(), rp) == 0 &&
                                             path[rp.size()] == '/');
                // The longest covering rule wins whatever the order of the rules: "UI/Icons/a.png"
                // goes to "UI/Icons" (8) and not to "UI" (2).
                if (covers && rp.size() >= bestLen) best = int(i), bestLen = rp.size();
            }
            // A file that no rule covers is left out without a message, so its name is not checked
            // either.
            if (best < 0) continue;
            // The mapping text is made of "package,path" lines, so a comma or line break in a path
            // would split an entry in the wrong place.
            if (path.find_first_of(",\r\n") != std::string::npos || !engine::assets::IsSafeRelativePath(path))
                Fail(f.string(), "asset paths may not contain commas, line breaks or backslashes");
            Asset a;
            a.path = path;
            a.type = engine::package::AssetTypeForPath(path);
            a.file = f;
            a.package = size_t(best);
            found.push_back(std::move(a));
        }
        std::set<std::string> buffers;  // files read by imported models
        std::vector<Asset> imported;
        // Models go first, in a loop of their own, because the set of buffer files has to be
        // complete before the next loop decides which plain files to drop.
        for (auto& a : found) {
            if (!IsGltfPath(a.path)) continue;
            GltfImportResult r = ImportGltf(a.file.string(), a.path);
            if (!r.ok) {
                sc.warnings.push_back(a.file.string() + ": " + r.error);
                // Lets the step below tell a rule emptied by failed models, which is dropped, from
                // a rule that never had a file, which is an error.
                ++packages[a.package].failedImports;
                continue;
            }
            for (auto& f : r.files) buffers.insert(f);
            for (auto& g : r.assets) {
                Asset s;
                s.path = g.path;
                s.type = g.type;
                s.file = a.file;
                // Everything made from a model goes into the package of the model file, whatever
                // the path of the made asset.
                s.package = a.package;
                s.bytes = std::move(g.bytes);
                imported.push_back(std::move(s));
            }
        }
        for (auto& a : found) {
            // Model files themselves are not packed, whether their import succeeded or failed;
            // only the assets made from them are.
            if (IsGltfPath(a.path)) continue;
            // Only files typed TextAsset are dropped as buffers, so an image that a model names is
            // still packed as a texture. The set covers all models, so a buffer is dropped even
            // when another rule covers it.
            if (a.type == "TextAsset" && buffers.count(a.file.lexically_normal().string())) continue;
            imported.push_back(std::move(a));
        }
        // Sorted again because made assets were added ahead of the plain files. This order carries
        // over into the packages and the mapping text.
        std::sort(imported.begin(), imported.end(),
                  [](const Asset& x, const Asset& y) { return x.path < y.path; });
        // A rule whose only files were models that failed packs nothing: it is left out.
        std::vector<size_t> newIndex(packages.size());
        std::vector<Package> kept;
        std::vector<bool> used(packages.size(), false);
        for (auto& a : imported) used[a.package] = true;
        for (size_t i = 0; i < packages.size(); ++i) {
            // A rule without assets and without failed models is kept on purpose, so that the
            // check after this block refuses it.
            if (!used[i] && packages[i].failedImports > 0) continue;
            // With three packages of which the second is dropped, the new indices are 0, 0 and 1.
            // The unset 0 of the dropped one is not read, because no asset points to it.
            newIndex[i] = kept.size();
            kept.push_back(std::move(packages[i]));
        }
        packages = std::move(kept);
        for (auto& a : imported) {
            a.package = newIndex[a.package];
            // The index is taken before the push below, so it is the place the asset is about to
            // get. A clash can come from two models, or from a model and a plain file, that give
            // the same path.
            if (!assetByPath.emplace(a.path, assets.size()).second)
                Fail(a.file.string(), "the asset path " + a.path + " is made twice");
            packages[a.package].assets.push_back(assets.size());
            assets.push_back(std::move(a));
        }
    }
    for (auto& p : packages)
        if (p.assets.empty()) Fail(rulesFile.string(), "the rule '" + p.rulePath + "' packs no file");

    // Check the assets and find the references between packages.
    for (auto& a : assets) {
        if (a.type == "Prefab" || a.type == "Material" || a.type == "Sprite" || a.type == "AnimationClip" ||
            a.type == "AnimatorController" || a.type == "ParticleSystemAsset" || a.type == "SkeletonData" ||
            a.type == "SkinnedMesh" || a.type == "AniCurve") {
            // Parsing these types here also means that broken JSON stops the scan instead of
            // ending up in a package.
            const nlohmann::json j = ParseJsonOrFail(AssetBytes(a), a.file);
            if (!j.is_object()) Fail(a.file.string(), "the document must be a JSON object");
            CollectRefs(j, a.refs);
            for (auto& ref : a.refs) {
                auto it = assetByPath.find(ref);
                if (it == assetByPath.end())
                    Fail(a.file.string(), "references the asset '" + ref + "', which no package holds");
                size_t dep = assets[it->second].package;
                // A reference inside the same package is not a dependency. The set keeps one entry
                // however many assets refer to the other package.
                if (dep != a.package) packages[a.package].deps.insert(packages[dep].name);
            }
        } else if (a.type == "Texture2D" && !a.bytes) {
            Bytes b = ReadFileOrFail(a.file);
            static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
            if (b.size() < 8 || !std::equal(sig, sig + 8, b.begin())) Fail(a.file.string(), "not a PNG file");
        }
    }
    std::map<std::string, size_t>& packageByName = sc.packageByName;
    for (size_t i = 0; i < packages.size(); ++i) packageByName[packages[i].name] = i;
    for (auto& p : packages) {
        std::set<std::string> all;
        std::vector<std::string> stack(p.deps.begin(), p.deps.end());
        while (!stack.empty()) {
            std::string n = stack.back();
            stack.pop_back();
            // A name is expanded only the first time it is met, and the package itself never, so
            // cycles end. With A needing B, B needing C and C needing A, the walk from A takes B,
            // then C, then skips A, leaving B and C.
            if (n == p.name || !all.insert(n).second) continue;
            for (auto& d : packages[packageByName[n]].deps) stack.push_back(d);
        }
        p.allDeps.assign(all.begin(), all.end());
    }
    return sc;
}

// Does the checks, keys, versions and packing in memory first, so a failure in those steps leaves
// the output folder untouched. Throws on failure; result may then be partly filled, and
// BuildContent deals with that.
void Build(const ContentBuildOptions& o, ContentBuildResult& result) {
    const fs::path src(o.source), out(o.out);
    Scan sc = ScanSource(src);
    result.warnings = sc.warnings;
    const nlohmann::json& rules = sc.rules;
    const fs::path& rulesFile = sc.rulesFile;
    const std::string& builtinFolder = sc.builtinFolder;
    std::vector<Package>& packages = sc.packages;
    std::vector<Asset>& assets = sc.assets;
    const std::set<std::string>& names = sc.names;
    std::map<std::string, size_t>& packageByName = sc.packageByName;
    const std::string& mapPackage = sc.mapPackage;
    Signing signing = LoadSigning(o);
    // Keys kept in the source's built-in folder are merged with those from the options; the merged
    // list replaces the copied file near the end.
    if (fs::is_regular_file(src / builtinFolder / ContentSignature::KeysFileName))
        signing.AddKeyFile(src / builtinFolder / ContentSignature::KeysFileName);
    // With keys in the built-in folder, the client refuses a stored manifest that none of them has
    // signed, so an unsigned build could not serve as an update.
    if (!signing.publicKeys.empty() && signing.signers.empty())
        Fail(ContentSignature::KeysFileName,
             "the built-in folder is to trust public keys, so the build must be signed (--sign-key)");

    // Uses allDeps, so a plain package reached through another one is found too. The other
    // direction is allowed: a plain package may depend on an enciphered one.
    for (auto& p : packages)
        if (p.encrypt)
            for (auto& d : p.allDeps)
                if (!packages[packageByName[d]].encrypt)
                    Fail(rulesFile.string(), "the enciphered package " + p.name + " depends on " + d +
                                                 ", which is not enciphered");

    // Keys, when something is enciphered.
    std::string key, iv;
    bool anyEncrypted =
        std::any_of(packages.begin(), packages.end(), [](const Package& p) { return p.encrypt; });
    if (anyEncrypted) {
        // The key source is the option first, then the "keys" entry relative to the source folder,
        // then the two environment variables. Once a file is named it has to exist and hold both
        // texts; there is no falling back to the environment.
        std::string keyFile = o.keysFile;
        if (keyFile.empty() && rules.contains("keys") && rules["keys"].is_string())
            keyFile = (src / rules["keys"].get<std::string>()).string();
        if (!keyFile.empty()) {
            if (!fs::is_regular_file(keyFile)) Fail(keyFile, "the key file is missing");
            key = CryptorUtils::ReadKeyFileValue(keyFile, "AES_KEY");
            iv = CryptorUtils::ReadKeyFileValue(keyFile, "AES_IV");
            if (key.empty() || iv.empty()) Fail(keyFile, "needs the texts \"AES_KEY\" and \"AES_IV\"");
        } else {
            const char* ek = std::getenv("VORNIX_AES_KEY");
            const char* ei = std::getenv("VORNIX_AES_IV");
            if (!ek || !*ek || !ei || !*ei)
                Fail(
                    rulesFile.string(),
                    "enciphered packages need --keys FILE, a \"keys\" entry or VORNIX_AES_KEY/VORNIX_AES_IV");
            key = ek, iv = ei;
            keyFile = "VORNIX_AES_KEY/VORNIX_AES_IV";
        }
        // Enciphers a single byte as a trial, so that a key or vector that is refused is reported
        // under the name of its source before any package is built.
        try {
            CryptorUtils::EncryptBytes(Bytes{1}, key, iv);
        } catch (const CryptorError& e) {
            Fail(keyFile, e.what());
        }
    }

    // Versions and channel.
    const fs::path builtinSrc = src / builtinFolder;
    const fs::path builtinBundles = builtinSrc / AssetBundleConfig::AssetBundlesFolderName;
    std::string channel =
        o.channel ? *o.channel : ReadTrimmedOr(builtinBundles / "package_name.bytes", "Test");
    if (channel != "Test" && channel != "Quillo" && channel != "BetaTest")
        Fail(o.channel ? std::string("--channel") : (builtinBundles / "package_name.bytes").string(),
             "the channel must be Test, Quillo or BetaTest, not '" + channel + "'");
    // The manifest package is written under the channel's name into the same folder as the other
    // packages, so a package of that name would be overwritten.
    if (names.count(channel))
        Fail(rulesFile.string(), "a package is named like the manifest package " + channel);
    std::string appVersion =
        o.appVersion ? *o.appVersion : ReadTrimmedOr(builtinBundles / "app_version.bytes", "1.0.0");
    std::string resVersion =
        o.resVersion ? *o.resVersion : ReadTrimmedOr(builtinBundles / "res_version.bytes", "1.0.0");
    if (!IsVersionText(appVersion))
        Fail("app version", "'" + appVersion + "' is not a version such as 1.0.0");
    if (!IsVersionText(resVersion))
        Fail("res version", "'" + resVersion + "' is not a version such as 1.0.0");
    // Stays unset when neither the option nor the source gives an address, and then no address
    // file is written. An empty address counts as given: it gets no slash and is written as it is.
    std::optional<std::string> serverUrl = o.serverUrl;
    if (!serverUrl && fs::is_regular_file(builtinBundles / AssetBundleConfig::AssetBundleServerUrlFileName))
        serverUrl = ReadTrimmedOr(builtinBundles / AssetBundleConfig::AssetBundleServerUrlFileName, "");
    if (serverUrl && !serverUrl->empty() && serverUrl->back() != '/') *serverUrl += '/';

    // Packages.
    const std::string root = AssetBundleConfig::AssetsPackageRoot();
    // Two steps more than packages, for the mapping and the manifest: 5 packages make 7 steps.
    int count = int(packages.size()) + 2, step = 0;
    for (auto& p : packages) {
        if (o.progress) o.progress(++step, count, p.name);
        engine::package::PackageWriter w(p.name);
        for (size_t ai : p.assets) {
            const Asset& a = assets[ai];
            // PackSourcePackage adds assets with the same path, type and flag. Change both
            // together, or development content will differ from built content.
            w.Add(root + a.path, a.type, AssetBytes(a), a.type != "Texture2D");
        }
        std::string err;
        auto zip = w.Build(&err);
        if (!zip) Fail(p.name, "cannot build the package (" + err + ")");
        // Enciphering comes before hashing, so the hash in the manifest matches the stored file
        // and can be checked without the key.
        p.file = p.encrypt ? CryptorUtils::EncryptBytes(*zip, key, iv) : std::move(*zip);
        p.hash = CryptorUtils::Sha256Hex(p.file);
    }
    // The asset path mapping.
    if (o.progress) o.progress(++step, count, mapPackage);
    std::string mapText;
    // Sorts indices instead of the packages, because the assets and packageByName refer to
    // packages by position.
    std::vector<size_t> order(packages.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return packages[a].name < packages[b].name; });
    for (size_t pi : order)
        for (size_t ai : packages[pi].assets) mapText += packages[pi].name + "," + assets[ai].path + "\n";
    // The mapping gets no encrypt flag and no dependencies, so it is written plain even when all
    // other packages are enciphered.
    Package map;
    map.name = mapPackage;
    {
        engine::package::PackageWriter w(mapPackage);
        w.Add(root + AssetBundleConfig::AssetsPathMapFileName, "TextAsset",
              Bytes(mapText.begin(), mapText.end()));
        std::string err;
        auto zip = w.Build(&err);
        if (!zip) Fail(mapPackage, "cannot build the package (" + err + ")");
        map.file = std::move(*zip);
        map.hash = CryptorUtils::Sha256Hex(map.file);
    }
    // The manifest.
    if (o.progress) o.progress(++step, count, channel);
    // Holds pointers into packages and to map, so neither may be resized or moved from here to the
    // end of the function.
    std::vector<const Package*> listed;
    for (size_t pi : order) listed.push_back(&packages[pi]);
    listed.push_back(&map);
    std::sort(listed.begin(), listed.end(),
              [](const Package* a, const Package* b) { return a->name < b->name; });
    engine::AssetBundleManifest manifest;
    for (auto* p : listed)
        manifest.Add(
            {p->name, p->hash, std::vector<std::string>(p->deps.begin(), p->deps.end()), p->allDeps});
    Bytes manifestFile;
    {
        engine::package::PackageWriter w(channel);
        std::string json = manifest.ToJson();
        w.Add("AssetBundleManifest", "AssetBundleManifest", Bytes(json.begin(), json.end()));
        std::string err;
        auto zip = w.Build(&err);
        if (!zip) Fail(channel, "cannot build the manifest package (" + err + ")");
        manifestFile = std::move(*zip);
    }

    // Write everything to fresh folders, then move them into place.
    const fs::path builtinTmp = out / "builtin.tmp", serverTmp = out / "server.tmp";
    std::error_code ec;
    // Clears what a run that stopped before the final move may have left, which would otherwise be
    // moved into place with the new files.
    fs::remove_all(builtinTmp, ec);
    fs::remove_all(serverTmp, ec);
    // Copied before anything is generated, so that the version, channel and address files written
    // below replace their source copies.
    if (fs::is_directory(builtinSrc)) CopyTree(builtinSrc, builtinTmp);
    const fs::path bb = builtinTmp / AssetBundleConfig::AssetBundlesFolderName;
    std::string sizes;
    for (auto* p : listed) {
        WriteOrFail(bb / p->name, p->file);
        WriteOrFail(serverTmp / p->name, p->file);
        if (!sizes.empty()) sizes += "\n";
        // Size in KiB, rounded up: 1024 bytes give 2047 / 1024 = 1, and 1025 bytes give 2048 /
        // 1024 = 2. The manifest package is not in this list.
        sizes += p->name + "," + std::to_string((p->file.size() + 1023) / 1024);
        result.packages.push_back(p->name);
        result.totalBytes += p->file.size();
    }
    WriteOrFail(bb / channel, manifestFile);
    WriteOrFail(serverTmp / channel, manifestFile);
    WriteOrFail(bb / "package_name.bytes", channel);
    WriteOrFail(bb / "app_version.bytes", appVersion);
    WriteOrFail(bb / "res_version.bytes", resVersion);
    if (serverUrl) WriteOrFail(bb / AssetBundleConfig::AssetBundleServerUrlFileName, *serverUrl);
    WriteOrFail(serverTmp / "app_version.bytes", appVersion);
    WriteOrFail(serverTmp / "res_version.bytes", resVersion);
    WriteOrFail(serverTmp / "assetbundls_size.bytes", sizes);
    // The release record binds the content version to this manifest package.
    const std::string release = ReleaseRecord::For(resVersion, channel, manifestFile).Format();
    WriteOrFail(bb / ReleaseRecord::FileName, release);
    WriteOrFail(serverTmp / ReleaseRecord::FileName, release);
    // Signs the manifest, both version files and the release record. Packages get no signature of
    // their own; they are tied to the signed manifest by their hashes.
    if (!signing.signers.empty()) {
        // The signature has to cover exactly the bytes on disk, and this is the same conversion
        // that WriteOrFail uses for texts.
        auto bytesOf = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
        for (auto& [name, bytes] : {std::pair{channel, manifestFile},
                                    std::pair{std::string("app_version.bytes"), bytesOf(appVersion)},
                                    std::pair{std::string("res_version.bytes"), bytesOf(resVersion)},
                                    std::pair{std::string(ReleaseRecord::FileName), bytesOf(release)}}) {
            std::string sig = signing.SignatureFile(bytes);
            WriteOrFail(bb / (name + ContentSignature::SignatureSuffix), sig);
            WriteOrFail(serverTmp / (name + ContentSignature::SignatureSuffix), sig);
        }
        std::string keys;
        for (auto& k : signing.publicKeys) keys += k + "\n";
        WriteOrFail(builtinTmp / ContentSignature::KeysFileName, keys);
    }
    for (auto [tmp, dst] : {std::pair{builtinTmp, out / "builtin"}, std::pair{serverTmp, out / "server"}}) {
        // The old output has to go first, since a rename does not replace a folder that still has
        // files. The temporary folders lie beside their targets because a rename cannot cross file
        // systems.
        fs::remove_all(dst, ec);
        fs::rename(tmp, dst, ec);
        if (ec) Fail(dst.string(), "cannot move the output into place (" + ec.message() + ")");
    }
    result.manifestName = channel;
    result.assetCount = assets.size();
}

}  // namespace

// The pointer leads into the view's own list and is valid only while that list is unchanged.
const ContentSourcePackage* ContentSourceView::Find(const std::string& package) const {
    for (auto& p : packages)
        if (p.name == package) return &p;
    return nullptr;
}

// Reports failures through ok and error. Assets are numbered anew in order of package name, so
// indices from the scan do not apply to the view.
ContentSourceView ReadContentSource(const std::string& source) {
    ContentSourceView v;
    try {
        Scan sc = ScanSource(fs::path(source));
        v.builtinFolder = (fs::path(source) / sc.builtinFolder).string();
        v.warnings = sc.warnings;
        v.assetsRoot = sc.assetsRoot.string();
        std::vector<size_t> order(sc.packages.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](size_t a, size_t b) { return sc.packages[a].name < sc.packages[b].name; });
        for (size_t pi : order) {
            const Package& p = sc.packages[pi];
            ContentSourcePackage out{
                p.name, std::vector<std::string>(p.deps.begin(), p.deps.end()), p.allDeps, {}};
            for (size_t ai : p.assets) {
                const Asset& a = sc.assets[ai];
                // Taken before the push below, so it is the index the asset gets in the view's own
                // list.
                out.assets.push_back(v.assets.size());
                // Bytes made by a model import are kept in the view, so packing later does not
                // import again. For other assets only the file path is kept.
                v.assets.push_back({a.path, a.type, p.name, a.file.string(), a.bytes});
                v.pathMapText += p.name + "," + a.path + "\n";
            }
            v.packages.push_back(std::move(out));
        }
        v.ok = true;
    } catch (...) {
        v.error = CaughtMessage("reading the content source failed: ");
    }
    // A failure halfway could leave some packages in the lists, so they are emptied and a failed
    // view holds no content.
    if (!v.ok) v.packages.clear(), v.assets.clear(), v.pathMapText.clear();
    return v;
}

// Packs one package of the view in memory and never enciphers it, whatever its rule says. Plain
// files are read now and not at the scan, so the package holds their present contents, while
// imported models keep the bytes from the scan.
std::optional<Bytes> PackSourcePackage(const ContentSourceView& view, const std::string& package,
                                       std::string* error) {
    const ContentSourcePackage* p = view.Find(package);
    if (!p) {
        if (error) *error = "the content source has no package " + package;
        return std::nullopt;
    }
    const std::string root = AssetBundleConfig::AssetsPackageRoot();
    engine::package::PackageWriter w(p->name);
    for (size_t ai : p->assets) {
        const ContentSourceAsset& a = view.assets[ai];
        // Both branches give a separate copy, so the move into the writer below does not empty the
        // bytes held by the view.
        auto bytes = a.bytes ? a.bytes : engine::files::ReadBytes(a.file);
        if (!bytes) {
            if (error) *error = a.file + ": cannot read the file";
            return std::nullopt;
        }
        w.Add(root + a.path, a.type, std::move(*bytes), a.type != "Texture2D");
    }
    return w.Build(error);
}

std::optional<Bytes> PackSourceManifest(const ContentSourceView& view, const std::string& manifestName) {
    engine::AssetBundleManifest manifest;
    // The hash stays empty because the packages are packed on demand and have no file to hash at
    // this point.
    for (auto& p : view.packages) manifest.Add({p.name, std::string(), p.deps, p.allDeps});
    engine::package::PackageWriter w(manifestName);
    std::string json = manifest.ToJson();
    w.Add("AssetBundleManifest", "AssetBundleManifest", Bytes(json.begin(), json.end()));
    return w.Build();
}

ContentBuildResult BuildContent(const ContentBuildOptions& options) {
    ContentBuildResult r;
    try {
        Build(options, r);
        r.ok = true;
    } catch (...) {
        r.error = CaughtMessage("content build failed: ");
    }
    // Names are collected while files are written, so a failed build may have some already.
    // Warnings are kept, since a failed import may explain the error.
    if (!r.ok) r.packages.clear();
    return r;
}

}  // namespace client
