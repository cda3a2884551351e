// The scripts' data: XML tables from the content packages (through the asset cache) and
// JSON save files in the writable data folder, optionally enciphered with the DES text
// cipher (framework/DesCipher.h).
//
// Tables: the dotted name a.b is the text asset "Configs/a/b.xml"; its package must have
// been loaded (assets cached) before. Saves: `fileName` is a path relative to the data
// folder; a name that would leave it (absolute, "..", a backslash) is refused with one
// error line. Writes replace the file safely (temporary file, flushed, renamed), so an
// interrupted write leaves the old save. A save that cannot be read back (no JSON, or an
// enciphered one that does not decipher with this build's key) is reported in one line,
// moved aside to "<name>.corrupt" and reads as none. Main thread only.
//
// The DES key text and IV are deployment settings: $VORNIX_DES_KEY and $VORNIX_DES_IV (the
// IV in Base64), else "DES_KEY" and "DES_IV" of the key file (CryptorUtils::DefaultKeyFile).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "util/XElement.h"

namespace client {

class ConfigUtils {
public:
    template <class M>
    static void Describe(M& m) {
        m.Constant("xmlAssetbundleAssetName", xmlAssetbundleAssetName)
            .Constant("xmlConfigFolder", xmlConfigFolder)
            .Static("LoadXml", &ConfigUtils::LoadXml)
            .Static("LoadXmlEx",
                    [](const std::string& name, std::function<void(XElement)> callback) {
                        return LoadXmlEx(name, [&](const XElement& e) { callback(e); });
                    })
            .Static("FormatList", &ConfigUtils::FormatList)
            .Static("GetElementList", &ConfigUtils::GetElementList)
            .Static("GetValue", &ConfigUtils::GetValue)
            .Static("GetElementName",
                    [](std::optional<XElement> e) { return GetElementName(e ? &*e : nullptr); })
            .Static("LoadJsonFile",
                    [](const std::string& name, std::optional<bool> enc) {
                        return LoadJsonFile(name, enc.value_or(false));
                    })
            .Static("SaveJsonFile",
                    [](const std::string& name, const std::string& json, std::optional<bool> enc) {
                        return SaveJsonFile(name, json, enc.value_or(false));
                    })
            .Static("ResetSaves", &ConfigUtils::ResetSaves);
    }

    static inline const std::string xmlAssetbundleAssetName = "Configs";
    static inline const std::string xmlConfigFolder = "AssetsPackage/Configs";  // not used at run time

    // The rows of a table; none when it cannot be had (one error line), empty when it is
    // not well-formed XML (one error line).
    static std::optional<std::vector<XElement>> LoadXml(const std::string& filepath);
    // Calls `callback` for each row, in order; false when the table cannot be had.
    static bool LoadXmlEx(const std::string& filepath, const std::function<void(const XElement&)>& callback);
    // The direct children of the root of an XML text (empty, with one error line, when the
    // text is not well-formed).
    static std::vector<XElement> FormatList(const std::string& xmltext);
    static std::vector<XElement> GetElementList(const XElement& xElement) { return xElement.Elements(); }
    // The attribute's value, or "0" when the element has none of that name.
    static std::string GetValue(const XElement& xElement, const std::string& xName);
    // The element's name, or "unknown" without an element.
    static std::string GetElementName(const XElement* xElement);

    // The save's text (deciphered when `bEncrypt`; a plain save reads back unchanged, and an
    // enciphered one read without the flag comes back as stored); none when there is no such
    // save or it cannot be read.
    static std::optional<std::string> LoadJsonFile(const std::string& fileName, bool bEncrypt);
    // Writes the save (enciphered when `bEncrypt`); false, with one error line, on failure.
    static bool SaveJsonFile(const std::string& fileName, const std::string& json, bool bEncrypt);
    // Deletes the folder "saves" of the data folder with everything in it.
    static bool ResetSaves();

    // The absolute path of a save, or none (one error line) for a name that is refused.
    static std::optional<std::string> SavePath(const std::string& fileName);

    // The deployment's DES key text and IV (Base64); empty until LoadDesKeys found them.
    static inline std::string DES_KEY;
    static inline std::string DES_IV;
    // Reads them from the environment or the key file; false, with one error line, when
    // they are missing or unusable. `keyFile` overrides the lookup.
    static bool LoadDesKeys(const std::string& keyFile = {});

private:
    static bool FormatXml(const std::string& xmltext, const std::function<void(const XElement&)>& callback);
    // The table's text from the asset cache; none, with its error line, when not there.
    static std::optional<std::string> TableText(const std::string& filepath);
};

}  // namespace client
