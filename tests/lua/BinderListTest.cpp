// Binders registered by name into lists: run in name order, replaced by name, per list.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "lua/BinderList.h"

namespace {

// Each binder appends its letter to the global "order".
template <char C>
void Append(lua_State* L) {
    lua_getglobal(L, "order");
    std::string s = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    s += C;
    lua_pushstring(L, s.c_str());
    lua_setglobal(L, "order");
}

std::string Order(const char* list) {
    lua_State* L = luaL_newstate();
    lua::RunBinders(list, L);
    lua_getglobal(L, "order");
    std::string s = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_close(L);
    return s;
}

TEST(BinderListTest, RunsItsOwnListInNameOrderAndAReRegisteredNameReplaces) {
    lua::AddBinder("test.b", "Zeta", Append<'z'>);
    lua::AddBinder("test.b", "Alpha", Append<'a'>);
    lua::AddBinder("test.b", "Mid", Append<'m'>);
    lua::AddBinder("test.other", "Beta", Append<'o'>);
    EXPECT_EQ(Order("test.b"), "amz");

    lua::AddBinder("test.b", "Mid", Append<'M'>);
    EXPECT_EQ(Order("test.b"), "aMz");
    EXPECT_EQ(Order("test.other"), "o");
    EXPECT_EQ(Order("test.none"), "");
}

}  // namespace
