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

// Whether deciphered bytes are UTF-8 text (what the cipher enciphers). A wrong key passes
// the padding check about once in 256 tries; its output is never valid UTF-8 in practice.
bool IsUtf8(const std::string& s) {
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = (unsigned char)s[i];
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + size_t(len) > n) return false;
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < len; ++k) {
            unsigned char cc = (unsigned char)s[i + size_t(k)];
            if ((cc >> 6) != 0x2) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) ||
            (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += size_t(len);
    }
    return true;
}

std::optional<std::string> Decipher(const std::string& text, const DesKey& key) {
    auto plain = DesCipher::TryDecrypt(text, key.key, key.iv);
    if (!plain || !IsUtf8(*plain)) return std::nullopt;
    return plain;
}

// A save that does not decipher is kept aside (numbered copies, the earliest kept), so the
// next save does not replace it. When one of the copies kept earlier deciphers with this
// key (a run with another key came between), the newest such copy takes the save's place
// and the unreadable save takes the copy's: the progress of this key comes back.
std::optional<std::string> KeepAside(const std::string& fileName, const DesKey& key) {
    const std::string& root = engine::Application::persistentDataPath();
    namespace fs = std::filesystem;
    fs::path rel(fileName);
    for (int i = engine::files::ASIDE_COPIES; i >= 1; --i) {
        std::string copyRel =
            (rel.parent_path() / engine::files::AsideName(rel.filename().string(), i)).string();
        std::error_code ec;
        if (!fs::is_regular_file(fs::symlink_status(engine::files::Join(root, copyRel), ec))) continue;
        auto text = engine::files::ReadTextIn(root, copyRel);
        if (!text || !DesCipher::LooksEnciphered(*text)) continue;
        auto plain = Decipher(*text, key);
        if (!plain) continue;
        // Swap the two names in one step: neither file is lost if this is cut short.
        std::string error;
        if (!engine::files::ExchangeIn(root, fileName, copyRel, error)) break;
        engine::Debug::LogError("Save file " + fileName +
                                " does not decipher with this build's DES key; kept as " + copyRel +
                                ", and the earlier save that does is restored");
        return plain;
    }
    std::string error;
    if (auto aside = engine::files::SetAsideIn(root, fileName, error))
        engine::Debug::LogError("Save file " + fileName +
                                " does not decipher with this build's DES key; kept as " + *aside);
    else
        engine::Debug::LogError(
            "Save file " + fileName +
            " does not decipher with this build's DES key; it could not be moved aside (" + error + ")");
    return std::nullopt;
}

}  // namespace

bool ConfigUtils::LoadDesKeys(const std::string& keyFile) {
    const char* ek = std::getenv("VORNIX_DES_KEY");
    const char* ei = std::getenv("VORNIX_DES_IV");
    std::string file = keyFile.empty() ? CryptorUtils::DefaultKeyFile() : keyFile;
    std::string key, iv;
    const bool hasKey = ek && *ek, hasIv = ei && *ei;
    if (keyFile.empty() && hasKey != hasIv)
        engine::Debug::LogWarning(std::string(hasKey ? "VORNIX_DES_KEY is set without VORNIX_DES_IV"
                                                     : "VORNIX_DES_IV is set without VORNIX_DES_KEY") +
                                  ": both are needed, so it is ignored and the key file " + file +
                                  " is used");
    if (keyFile.empty() && hasKey && hasIv) {
        key = ek, iv = ei;
        file = "VORNIX_DES_KEY/VORNIX_DES_IV";
    } else {
        key = CryptorUtils::ReadKeyFileValue(file, "DES_KEY");
        iv = CryptorUtils::ReadKeyFileValue(file, "DES_IV");
    }
    if (key.empty() || iv.empty()) {
        engine::Debug::LogError(
            "No DES key and IV: set VORNIX_DES_KEY and VORNIX_DES_IV or provide DES_KEY and DES_IV "
            "in the key file " +
            file);
        return false;
    }
    if (!UsableKey(key, iv)) {
        engine::Debug::LogError("Unusable DES key or IV in " + file +
                                ": DES_KEY needs at least 8 ASCII characters, DES_IV is 8 bytes in Base64");
        return false;
    }
    DES_KEY = std::move(key);
    DES_IV = std::move(iv);
    return true;
}

std::optional<std::string> ConfigUtils::TableText(const std::string& filepath) {
    std::string name = filepath;
    std::replace(name.begin(), name.end(), '.', '/');
    std::string assetPath = fmt::format("{0}/{1}", xmlAssetbundleAssetName, name + ".xml");
    AssetBundleManager* mgr = AssetBundleManager::Instance();
    std::string assetbundleName, assetName;
    if (!mgr->MapAssetPath(assetPath, assetbundleName, assetName)) {
        engine::Debug::LogError("MapAssetPath failed : " + assetPath);
        return std::nullopt;
    }
    if (auto* text = dynamic_cast<engine::TextAsset*>(mgr->GetAssetCache(assetName))) return text->text();
    engine::Debug::LogError("Load xml config failed : " + assetPath +
                            ", You should preload xmlconfig assetbundle first!!!");
    return std::nullopt;
}

std::optional<std::vector<XElement>> ConfigUtils::LoadXml(const std::string& filepath) {
    auto text = TableText(filepath);
    if (!text) return std::nullopt;
    return FormatList(*text);
}

bool ConfigUtils::LoadXmlEx(const std::string& filepath,
                            const std::function<void(const XElement&)>& callback) {
    auto text = TableText(filepath);
    if (!text) return false;
    FormatXml(*text, callback);
    return true;
}

bool ConfigUtils::FormatXml(const std::string& xmltext,
                            const std::function<void(const XElement&)>& callback) {
    std::string error;
    auto root = XElement::Parse(xmltext, &error);
    if (!root) {
        engine::Debug::LogError("Parse xml failed : " + error);
        return false;
    }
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

std::optional<std::string> ConfigUtils::LoadJsonFile(const std::string& fileName, bool bEncrypt) {
    if (!DataFolderName(fileName, "save file")) return std::nullopt;
    auto text = ReadDataFile(fileName);
    // What was saved comes back as it was saved (JSON or not); only an enciphered save
    // that does not decipher is set aside.
    if (!text || !bEncrypt || !DesCipher::LooksEnciphered(*text)) return text;
    auto key = CurrentKey();
    if (!key) return std::nullopt;
    if (auto plain = Decipher(*text, *key)) return plain;
    if (nlohmann::json::accept(*text)) return text;  // a plain save that only looks enciphered
    return KeepAside(fileName, *key);
}

bool ConfigUtils::SaveJsonFile(const std::string& fileName, const std::string& json, bool bEncrypt) {
    if (!DataFolderName(fileName, "save file")) return false;
    if (!bEncrypt) return WriteDataFile(fileName, json.data(), json.size());
    if (!IsUtf8(json)) {  // the cipher takes UTF-8 text, and reading tells a wrong key by it
        engine::Debug::LogError("Save file " + fileName +
                                " not written: an enciphered save must be UTF-8 text");
        return false;
    }
    auto key = CurrentKey();
    if (!key) return false;  // never written in the clear instead
    std::string sealed = DesCipher::Encrypt(json, key->key, key->iv);
    return WriteDataFile(fileName, sealed.data(), sealed.size());
}

// Saves outside that folder survive: "saves/slot1" is deleted, "options.json" is not.
bool ConfigUtils::ResetSaves() {
    const std::string& root = engine::Application::persistentDataPath();
    if (root.empty()) return false;
    return engine::files::DeleteFolder(engine::files::Join(root, "saves"));
}

}  // namespace client
