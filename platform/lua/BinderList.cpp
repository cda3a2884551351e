#include "lua/BinderList.h"

#include <map>
#include <string>

namespace lua {

namespace {

// Filled by static initialisers in any order; a function-local static is ready for the first.
std::map<std::string, std::map<std::string, Binder>>& Lists() {
    static std::map<std::string, std::map<std::string, Binder>> lists;
    return lists;
}

}  // namespace

bool AddBinder(const char* list, const char* name, Binder bind) {
    Lists()[list][name] = bind;
    return true;
}

void RunBinders(const char* list, lua_State* L) {
    auto it = Lists().find(list);
    if (it == Lists().end()) return;
    for (const auto& [name, bind] : it->second) bind(L);
}

}  // namespace lua
