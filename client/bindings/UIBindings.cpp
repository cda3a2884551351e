// The client's text helpers for the scripts: ArabicUtilities (right-to-left and Persian texts on labels).
#include <optional>
#include <string>

#include "bindings/Bindings.h"
#include "engine/ui/Text.h"
#include "lua/Class.h"
#include "ui/ArabicUtilities.h"

namespace client::bindings {

void RegisterUI(lua_State* L) {
    using engine::Text;

    lua::Class<ArabicUtilities>(L, "Game", "ArabicUtilities")
        .Static("IsNullOrEmpty", [](std::optional<std::string> s) { return !s || s->empty(); })
        .Static("HasRtl", [](const std::string& s) { return ArabicUtilities::HasRtl(s); })
        .Static("IsRtl", [](std::optional<std::string> s) { return s && ArabicUtilities::IsRtl(*s); })
        .Static("CleanForPersian",
                [](std::optional<std::string> s) -> std::optional<std::string> {
                    if (!s) return std::nullopt;
                    return ArabicUtilities::CleanForPersian(*s);
                })
        .Static("Persian",
                [](std::optional<std::string> s) -> std::optional<std::string> {
                    if (!s) return std::nullopt;
                    return ArabicUtilities::Persian(*s);
                })
        .Static("GetPersianText", [](const std::string& s) { return ArabicUtilities::GetPersianText(s); })
        .Static("FitAlignment",
                [](Text* label, bool rtl) { return ArabicUtilities::FitAlignment(label, rtl); })
        .Static("SetText",
                [](Text* label, const std::string& text, bool autoRtl, bool forcePersian) {
                    return ArabicUtilities::SetText(label, text, autoRtl, forcePersian);
                })
        .Static("SetTextAndWrap",
                [](Text* label, const std::string& text, bool autoRtl, bool forcePersian) {
                    return ArabicUtilities::SetTextAndWrap(label, text, autoRtl, forcePersian);
                })
        .Static(
            "SetArabicText",
            [](Text* label, const std::string& text) { return ArabicUtilities::SetArabicText(label, text); })
        .Static(
            "GetTextAndWrap",
            [](Text* label, const std::string& text) { return ArabicUtilities::GetTextAndWrap(label, text); })
        .Static("GetArabicText", [](Text* label, const std::string& text) {
            return ArabicUtilities::GetArabicText(label, text);
        });
}

}  // namespace client::bindings
