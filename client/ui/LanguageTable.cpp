/*
 * Turns the XML into a map from text id to a list whose positions are the language ids, then
 * answers lookups from it. InitLanguageCfg has to run first: it also sets the default language id,
 * which stands in when the player has no stored preference. The map and that id are static, so
 * callers share one table.
 */
#include "ui/LanguageTable.h"

#include <pugixml.hpp>

#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/platform/PlayerPrefs.h"
#include "ui/ArabicUtilities.h"

namespace client {

namespace {
int LanguageIdOf(engine::SystemLanguage l) {
    switch (l) {
        case engine::SystemLanguage::Chinese:
        case engine::SystemLanguage::ChineseSimplified:
            return 1;
        case engine::SystemLanguage::ChineseTraditional:
            return 3;
        default:
            return 2;
    }
}
}  // namespace

bool LanguageTable::InitLanguageCfg(const std::string& languageXml) {
    s_defaultId = LanguageIdOf(engine::Application::systemLanguage());
    pugi::xml_document doc;
    pugi::xml_parse_result r = doc.load_buffer(languageXml.data(), languageXml.size());
    pugi::xml_node root = doc.document_element();
    if (!r || !root) {
        engine::Debug::LogError(std::string("slanguage.xml is not a language table: ") +
                                (r ? "no root element" : r.description()));
        return false;
    }
    for (pugi::xml_node child : root.children()) {
        if (child.type() != pugi::node_element) continue;
        // An id that appears twice appends to the same list, so the first entry's texts stay at
        // positions 1 to 3 and win.
        auto& list = s_languageDic[child.attribute("id").as_string("0")];
        // Fills position 0 so that language_1 lands at index 1, matching the ids from
        // LanguageIdOf.
        list.push_back("id");
        for (const char* attr : {"language_1", "language_2", "language_3"})
            list.push_back(child.attribute(attr).as_string("0"));
    }
    return true;
}

void LanguageTable::ClearLanguageCfg() {
    s_languageDic.clear();
    s_defaultId = 0;
}

std::string LanguageTable::GetLanguage(const std::string& idString, bool bArbCheck) {
    int languageId = engine::PlayerPrefs::GetInt("LanguageID", s_defaultId);
    // Ids of 6 and up become the default here, while 4 survives for the Persian test below.
    if (languageId >= 6) languageId = s_defaultId;
    auto it = s_languageDic.find(idString);
    if (it == s_languageDic.end()) return "";
    // The table holds ids 0 (the filler) to 3; for the others (4 Persian, 5, negative)
    // the default language's text is taken.
    int index = languageId >= 0 && languageId <= 3 ? languageId : s_defaultId;
    const auto& list = it->second;
    if (index < 0 || index >= int(list.size())) return "";
    const std::string& entry = list[size_t(index)];
    if (languageId == 4 && bArbCheck) return ArabicUtilities::GetPersianText(entry);
    return entry;
}

}  // namespace client
