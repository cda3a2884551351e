// The Arabic shaper for the scripts (Game.ArabicShaper).
#include <optional>
#include <string>

#include "bindings/Bindings.h"
#include "lua/Class.h"
#include "shaper/ArabicShaper.h"

namespace client::bindings {

void RegisterShaper(lua_State* L) {
    lua::Class<shaper::ArabicShaper>(L, "Game", "ArabicShaper")
        .Static("Fix", [](const std::string& text, std::optional<bool> showTashkeel,
                          std::optional<bool> useHinduNumbers) {
            // Options left out count as false: Fix(text) runs as Fix(text, false, false), and
            // Fix(text, true) switches on showTashkeel alone. To set just useHinduNumbers, a
            // script passes nil in between.
            return shaper::ArabicShaper::Fix(text, showTashkeel.value_or(false),
                                             useHinduNumbers.value_or(false));
        });
}

}  // namespace client::bindings
