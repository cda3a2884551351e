/*
 * Checks that registered pool callbacks run after each scene load, from Startup until the helper
 * is destroyed. One test walks through that life in order, so each count builds on the loads
 * before it.
 */
#include <gtest/gtest.h>

#include "core/CustomDataStructHelper.h"
#include "support/EngineFixture.h"

using client::CustomDataStructHelper;

class CustomDataStructHelperTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::SceneManager::RegisterScene("PoolScene", [] { engine::GameObject::Create("Thing"); });
    }
};

TEST_F(CustomDataStructHelperTest, ClearsRegisteredPoolsAfterEverySceneLoadOnceStarted) {
    int cleared = 0;
    int id = CustomDataStructHelper::RegisterPool("test", [&] { ++cleared; });
    engine::SceneManager::LoadSceneImmediate("PoolScene");
    EXPECT_EQ(cleared, 0);  // not started yet

    CustomDataStructHelper::Instance()->Startup();
    CustomDataStructHelper* first = CustomDataStructHelper::Instance();
    EXPECT_EQ(first, CustomDataStructHelper::Instance());
    // LoadScene takes effect during the next frame, unlike LoadSceneImmediate, so the count is
    // read after Frames(1).
    engine::SceneManager::LoadScene("PoolScene");
    Frames(1);
    EXPECT_EQ(cleared, 1);
    engine::SceneManager::LoadSceneImmediate("PoolScene");
    EXPECT_EQ(cleared, 2);
    EXPECT_EQ(CustomDataStructHelper::Instance(), first);  // survives scene loads
    // Three loads have happened by now, but the one before Startup isn't counted.
    EXPECT_EQ(first->cleanupCount(), 2);

    // The callback refers to a local variable, so it has to be unregistered before the test
    // returns.
    CustomDataStructHelper::UnregisterPool(id);
    engine::SceneManager::LoadSceneImmediate("PoolScene");
    EXPECT_EQ(cleared, 2);

    // A throwing pool is logged and does not stop the others.
    int other = 0;
    int bad = CustomDataStructHelper::RegisterPool("bad", [] { throw std::runtime_error("boom"); });
    int good = CustomDataStructHelper::RegisterPool("good", [&] { ++other; });
    engine::SceneManager::LoadSceneImmediate("PoolScene");
    EXPECT_EQ(other, 1);
    EXPECT_TRUE(log.Contains("Clearing pool bad failed: boom"));
    CustomDataStructHelper::UnregisterPool(bad);
    CustomDataStructHelper::UnregisterPool(good);

    // Destroyed: no more clean-ups.
    first->DestroySelf();
    // The frame lets the destruction finish before the next load.
    Frames(1);
    engine::SceneManager::LoadSceneImmediate("PoolScene");
    EXPECT_EQ(other, 1);
}
