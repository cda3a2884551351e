// The language table ("slanguage.xml"): the texts of the boot and the updater in the
// player's language. GameLaunch loads it; the updater and Lua read it through GameLaunch.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace client {

class LanguageTable {
public:
    // Language ids: 1 simplified Chinese, 2 English (and every other language), 3
    // traditional Chinese; 4 marks a Persian text.
    // The text of `idString` in the player's language ("LanguageID" preference, else the
    // system language); empty for an unknown id or before the table is loaded.
    static std::string GetLanguage(const std::string& idString, bool bArbCheck);
    // Fills the table from the text of "slanguage.xml" and sets the default language id.
    // Returns false (with one error line) when the text is not XML with a root element.
    static bool InitLanguageCfg(const std::string& languageXml);
    // Forgets the table (tests).
    static void ClearLanguageCfg();
    static int defaultLanguageId() { return s_defaultId; }
    static const std::unordered_map<std::string, std::vector<std::string>>& languageDic() {
        return s_languageDic;
    }

private:
    static inline std::unordered_map<std::string, std::vector<std::string>> s_languageDic;
    static inline int s_defaultId = 0;
};

}  // namespace client
