// A Lua environment with every binding, on a fresh engine world.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bindings/Bindings.h"
#include "lua/Lua.h"
#include "support/EngineFixture.h"

namespace luatest {

class LuaTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        env = std::make_unique<lua::LuaEnv>();
        client::RegisterLuaBindings(env->L());
    }
    void TearDown() override {
        env.reset();
        EngineTest::TearDown();
    }
    // Runs code that must succeed.
    void Run(const std::string& code) {
        lua::Status s = env->DoString(code, "test");
        ASSERT_TRUE(s.ok) << s.message << "\n" << s.stackTrace;
    }
    // Runs code that must fail; gives the error message.
    std::string Fail(const std::string& code) {
        lua::Status s = env->DoString(code, "test");
        EXPECT_FALSE(s.ok) << "expected an error from: " << code;
        return s.message;
    }
    template <class T>
    T Eval(const std::string& expr) {
        T out{};
        lua::Status s = env->DoString("return " + expr, "test", out);
        EXPECT_TRUE(s.ok) << expr << ": " << s.message;
        return out;
    }
    std::unique_ptr<lua::LuaEnv> env;
};

}  // namespace luatest
