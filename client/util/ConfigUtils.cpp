/*
 * Serves two separate kinds of data. A table name becomes an asset path, its text comes from the
 * asset cache, and FormatXml hands the root's children to a callback. A save name becomes a path
 * in the data folder, and its text is deciphered if needed and must parse as JSON before it is
 * returned. The DES key and IV are class-wide strings, loaded when an enciphered save first needs
 * them.
 */
#include "util/ConfigUtils.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "assets/AssetBundleManager.h"
#include "assets/CryptorUtils.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/platform/FileUtil.h"
#include "framework/DesCipher.h"
#include "util/DataFolder.h"

namespace client {

using framework::DesCipher;

namespace {

struct DesKey {
    std::string key;
    DesCipher::Bytes iv;
};

// None when the IV is not Base64 or the cipher rejects the pair. Only the IV is decoded; the key
// stays text.
std::optional<DesKey> UsableKey(const std::string& key, const std::string& ivText) {
    auto iv = DesCipher::Base64Decode(ivText);
    if (!iv || !DesCipher::ValidKey(key, *iv)) return std::nullopt;
    return DesKey{key, std::move(*iv)};
}

// The key of this build, loading it on first use; none (one error line) when missing.
std::optional<DesKey> CurrentKey() {
    // A usable stored pair ends the search here. After a failed load nothing is remembered, so the
    // next call looks again and logs again.
    if (auto k = UsableKey(ConfigUtils::DES_KEY, ConfigUtils::DES_IV)) return k;
    if (!ConfigUtils::LoadDesKeys()) return std::nullopt;
    return UsableKey(ConfigUtils::DES_KEY, ConfigUtils::DES_IV);
}

// Moves a save that cannot be read out of the way, so that the next save does not
// silently replace it.
void SetAside(const std::string& fileName, const std::string& path, const std::string& why) {
    std::error_code ec;
    std::filesystem::rename(path, path + ".corrupt", ec);
    if (ec)
        engine::Debug::LogError("Save file " + fileName + " " + why + "; it could not be moved aside (" + ec.message() +
                                ")");
    else
        engine::Debug::LogError("Save file " + fileName + " " + why + "; kept as " + fileName + ".corrupt");
}

}  // namespace

// The environment counts only as a complete pair: with just one variable set, both values come
// from the key file, so a key is not combined with an IV from another source. Passing keyFile
// bypasses the environment.
bool ConfigUtils::LoadDesKeys(const std::string& keyFile) {
    const char* ek = std::getenv("VORNIX_DES_KEY");
    const char* ei = std::getenv("VORNIX_DES_IV");
    std::string file = keyFile.empty() ? CryptorUtils::DefaultKeyFile() : keyFile;
    std::string key, iv;
    if (keyFile.empty() && ek && *ek && ei && *ei) {
        key = ek, iv = ei;
        // From here on `file` only names the source in the error messages.
        file = "VORNIX_DES_KEY/VORNIX_DES_IV";
    } else {
        key = CryptorUtils::ReadKeyFileValue(file, "DES_KEY");
        iv = CryptorUtils::ReadKeyFileValue(file, "DES_IV");
    }
    if (key.empty() || iv.empty()) {
        engine::Debug::LogError("No DES key and IV: set VORNIX_DES_KEY and VORNIX_DES_IV or provide DES_KEY and DES_IV "
                                "in the key file " + file);
        return false;
    }
    if (!UsableKey(key, iv)) {
        engine::Debug::LogError("Unusable DES key or IV in " + file +
                                ": DES_KEY needs at least 8 ASCII characters, DES_IV is 8 bytes in Base64");
        return false;
    }
    // Stored only after the check, so a failed reload leaves an earlier usable pair in place.
    DES_KEY = std::move(key);
    DES_IV = std::move(iv);
    return true;
}

std::optional<std::string> ConfigUtils::TableText(const std::string& filepath) {
    std::string name = filepath;
    // Done before ".xml" is appended, or the extension's own dot would become a slash.
    std::replace(name.begin(), name.end(), '.', '/');
    std::string assetPath = fmt::format("{0}/{1}", xmlAssetbundleAssetName, name + ".xml");
    AssetBundleManager* mgr = AssetBundleManager::Instance();
    std::string assetbundleName, assetName;
    if (!mgr->MapAssetPath(assetPath, assetbundleName, assetName)) {
        engine::Debug::LogError("MapAssetPath failed : " + assetPath);
        return std::nullopt;
    }
    // The cast gives null both for an asset that is not cached and for one that is not a text, so
    // both end in the same error.
    if (auto* text = dynamic_cast<engine::TextAsset*>(mgr->GetAssetCache(assetName))) return text->text();
    engine::Debug::LogError("Load xml config failed : " + assetPath + ", You should preload xmlconfig assetbundle first!!!");
    return std::nullopt;
}

std::optional<std::vector<XElement>> ConfigUtils::LoadXml(const std::string& filepath) {
    auto text = TableText(filepath);
    if (!text) return std::nullopt;
    return FormatList(*text);
}

bool ConfigUtils::LoadXmlEx(const std::string& filepath, const std::function<void(const XElement&)>& callback) {
    auto text = TableText(filepath);
    if (!text) return false;
    // The result is dropped on purpose of the contract: malformed XML still returns true, with an
    // error line and no callback calls.
    FormatXml(*text, callback);
    return true;
}

bool ConfigUtils::FormatXml(const std::string& xmltext, const std::function<void(const XElement&)>& callback) {
    std::string error;
    auto root = XElement::Parse(xmltext, &error);
    if (!root) {
        engine::Debug::LogError("Parse xml failed : " + error);
        return false;
    }
    // The rows belong to `root`, which is gone when this returns, so a callback has to copy what
    // it wants to keep, as FormatList does.
    for (const XElement& e : root->Elements())
        if (callback) callback(e);
    return true;
}

std::vector<XElement> ConfigUtils::FormatList(const std::string& xmltext) {
    std::vector<XElement> out;
    FormatXml(xmltext, [&](const XElement& e) { out.push_back(e); });
    return out;
}

std::string ConfigUtils::GetValue(const XElement& xElement, const std::string& xName) {
    return xElement.Attribute(xName).value_or("0");
}

std::string ConfigUtils::GetElementName(const XElement* xElement) {
    return xElement ? xElement->name() : "unknown";
}

std::optional<std::string> ConfigUtils::SavePath(const std::string& fileName) {
    return DataFolderFile(fileName, "save file");
}

// The text itself decides whether it is deciphered; bEncrypt only permits it. This lets a caller
// that passes true still read an older plain save.
std::optional<std::string> ConfigUtils::LoadJsonFile(const std::string& fileName, bool bEncrypt) {
    auto path = SavePath(fileName);
    if (!path) return std::nullopt;
    auto text = engine::files::ReadText(*path);
    if (!text) return std::nullopt;
    bool sealed = DesCipher::LooksEnciphered(*text);
    // Returned before the JSON check, so a good enciphered save is not mistaken for a corrupt one
    // and moved aside.
    if (sealed && !bEncrypt) return text;  // an enciphered save read as it is stored
    if (sealed) {
        auto key = CurrentKey();
        // Without a key nothing can be said about the save, so the file stays where it is.
        if (!key) return std::nullopt;
        // Text that only looks enciphered may be a plain save: if it does not decipher but parses
        // as JSON, it is kept as it is.
        if (auto plain = DesCipher::TryDecrypt(*text, key->key, key->iv)) {
            text = std::move(plain);
        } else if (!nlohmann::json::accept(*text)) {
            SetAside(fileName, *path, "does not decipher with this build's DES key");
            return std::nullopt;
        }
    }
    // Also catches text that deciphered without an error but to nonsense, as can happen with a
    // wrong key. Empty text is not valid JSON either.
    if (!nlohmann::json::accept(*text)) {
        SetAside(fileName, *path, "is not valid JSON");
        return std::nullopt;
    }
    return text;
}

// The text is written unchecked, so the caller must pass valid JSON; LoadJsonFile is where bad
// text is noticed.
bool ConfigUtils::SaveJsonFile(const std::string& fileName, const std::string& json, bool bEncrypt) {
    auto path = SavePath(fileName);
    if (!path) return false;
    if (!bEncrypt) return engine::files::WriteText(*path, json);
    auto key = CurrentKey();
    if (!key) return false;  // never written in the clear instead
    return engine::files::WriteText(*path, DesCipher::Encrypt(json, key->key, key->iv));
}

// Saves outside that folder survive: "saves/slot1" is deleted, "options.json" is not.
bool ConfigUtils::ResetSaves() {
    const std::string& root = engine::Application::persistentDataPath();
    if (root.empty()) return false;
    return engine::files::DeleteFolder(engine::files::Join(root, "saves"));
}

}  // namespace client
