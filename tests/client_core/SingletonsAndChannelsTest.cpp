/*
 * Exercises the static parts of the client core: a singleton component that creates or finds its
 * own object, the channel manager, and a two-level dictionary. The singleton tests follow one
 * service through creation, lookup and delayed destruction. The channel tests read settings and
 * manager state that live outside the test object, so the fixture resets both before each test.
 */
#include <gtest/gtest.h>

#include "core/Channels.h"
#include "core/ClientSettings.h"
#include "core/MonoSingleton.h"
#include "core/MultiKeyDictionary.h"
#include "core/Setting.h"
#include "support/EngineFixture.h"

using namespace engine;
using namespace client;

namespace {

// Counts its Init and Dispose calls, so that a test can tell one call from a repeated one.
struct AudioService : MonoSingleton<AudioService> {
    int inits = 0;
    int disposes = 0;
    void Init() override { ++inits; }
    void Dispose() override { ++disposes; }
};

class SingletonsTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ChannelManager::Release();
        ClientSettings::Clear();
    }
};

int CountNamed(const std::string& name) {
    int n = 0;
    ForEachGameObject(
        [&](GameObject* go) {
            // The callback returns true on a match too, so the walk goes on and duplicates are
            // counted.
            n += go->name() == name;
            return true;
        },
        true);
    return n;
}

TEST_F(SingletonsTest, InstanceCreatesOneServiceUnderOneBoot) {
    AudioService* a = AudioService::Instance();
    AudioService* b = AudioService::Instance();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->inits, 1);
    EXPECT_EQ(CountNamed("Boot"), 1);
    EXPECT_EQ(CountNamed("AudioService"), 1);
    // A service made on demand sits under the Boot object and is persistent, so a scene change
    // doesn't take it away.
    EXPECT_EQ(a->transform()->parent()->gameObject()->name(), "Boot");
    EXPECT_TRUE(SceneManager::IsPersistent(a->gameObject()));
}

TEST_F(SingletonsTest, AnInstancePlacedInTheSceneIsFoundAndDestroySelfMakesAFreshOne) {
    auto* placed = GameObject::Create("Placed")->AddComponent<AudioService>();
    EXPECT_EQ(AudioService::Instance(), placed);
    // Boot is made when a service has to be created, so finding a placed one leaves none behind.
    EXPECT_EQ(CountNamed("Boot"), 0);

    // The Ref turns false once the object is really gone, which a raw pointer couldn't show.
    Ref<GameObject> old(placed->gameObject());
    placed->DestroySelf();
    EXPECT_EQ(placed->disposes, 1);
    EXPECT_TRUE(old);  // gone at the end of the frame
    // Asked for before the frame ends, while the old object still exists. Instance must not hand
    // that dying one out again, and the new one must still be current after the frame.
    AudioService* fresh = AudioService::Instance();
    EXPECT_NE(fresh, placed);
    EXPECT_EQ(fresh->gameObject()->name(), "AudioService");
    Frames(1);
    EXPECT_FALSE(old);
    EXPECT_EQ(AudioService::Instance(), fresh);
}

TEST_F(SingletonsTest, ChannelsByPackageName) {
    ClientSettings::Set("releaseAppId", "com.example.repair");
    struct Case {
        const char* name;
        const char* display;
        std::string bundle;
        bool internal;
    };
    // The bundle id is the releaseAppId setting plus a suffix for the channel:
    // "com.example.repair" + "beta" for BetaTest, nothing for Quillo. Of the three, Test alone
    // counts as internal.
    const Case cases[] = {{"Test", "Vornix-TEST", "com.example.repairtest", true},
                          {"Quillo", "Vornix", "com.example.repair", false},
                          {"BetaTest", "Vornix-BETA", "com.example.repairbeta", false}};
    for (const Case& c : cases) {
        auto ch = ChannelManager::instance()->CreateChannel(c.name);
        ASSERT_TRUE(ch) << c.name;
        EXPECT_EQ(ch->GetPackageName(), c.display);
        EXPECT_EQ(ch->GetBundleID(), c.bundle);
        EXPECT_EQ(ch->IsInternalChannel(), c.internal);
        EXPECT_FALSE(ch->IsGooglePlay());
    }
    EXPECT_FALSE(ChannelManager::instance()->CreateChannel("beta"));  // exact, case-sensitive
    // The single error comes from the refused name; the three valid ones logged nothing.
    EXPECT_EQ(log.errors().size(), 1u);
}

TEST_F(SingletonsTest, InternalVersionBeforeAndAfterTheChannelIsSet) {
    ChannelManager* cm = ChannelManager::instance();
    EXPECT_EQ(cm->appVersion, "1.0.1");
    EXPECT_EQ(cm->resVersion, "1.0.0");
    // Without a channel the version counts as internal. Init with an outside channel turns that
    // off, and Release brings the default back through a new instance.
    EXPECT_TRUE(cm->IsInternalVersion());
    cm->Init("Quillo");
    EXPECT_EQ(cm->packageName, "Quillo");
    EXPECT_FALSE(cm->IsInternalVersion());
    ChannelManager::Release();
    EXPECT_TRUE(ChannelManager::instance()->IsInternalVersion());
    EXPECT_FALSE(Setting::SERVER_RESOURCE_ADDR.has_value());
}

TEST(MultiKeyDictionaryTest, ContainsKeyCreatesNothingAndTheIndexerCreatesAnEmptyMap) {
    MultiKeyDictionary<std::string, int, std::string> d;
    EXPECT_FALSE(d.ContainsKey("a", 1));
    EXPECT_TRUE(d.empty());
    // Indexing adds the outer key even when just reading, so the size becomes 1 while the inner
    // map is still empty.
    EXPECT_TRUE(d["a"].empty());
    EXPECT_EQ(d.size(), 1u);
    d["a"][1] = "x";
    EXPECT_TRUE(d.ContainsKey("a", 1));
    EXPECT_FALSE(d.ContainsKey("a", 2));
}

}  // namespace
