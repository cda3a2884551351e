// A Lua environment with every binding, on a fresh engine world.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bindings/Bindings.h"
#include "lua/Lua.h"
#include "support/EngineFixture.h"

namespace luatest {

// On top of any engine fixture (Base sets its world up first and tears it down last).
template <class Base = testsupport::EngineTest>
class LuaTestOn : public Base {
protected:
    using LuaTest = LuaTestOn;  // so fixtures derived from any LuaTestOn call LuaTest::SetUp()
    void SetUp() override {
        Base::SetUp();
        env = std::make_unique<lua::LuaEnv>();
        client::RegisterLuaBindings(env->L());
    }
    void TearDown() override {
        env.reset();
        Base::TearDown();
    }
    // Runs code that must succeed.
    void Run(const std::string& code) {
        lua::Status s = env->DoString(code, chunk);
        ASSERT_TRUE(s.ok) << s.message << "\n" << s.stackTrace;
    }
    // Runs code that must fail; gives the error message.
    std::string Fail(const std::string& code) {
        lua::Status s = env->DoString(code, chunk);
        EXPECT_FALSE(s.ok) << "expected an error from: " << code;
        return s.message;
    }
    template <class T>
    T Eval(const std::string& expr) {
        T out{};
        lua::Status s = env->DoString("return " + expr, chunk, out);
        EXPECT_TRUE(s.ok) << expr << ": " << s.message;
        return out;
    }
    std::unique_ptr<lua::LuaEnv> env;
    std::string chunk = "test";  // the chunk name errors and tracebacks show
};

using LuaTest = LuaTestOn<>;

}  // namespace luatest
