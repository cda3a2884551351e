// What the driver scripts cannot see: the textures the modules put on the good and the
// damaged parts (the scripts have no access to materials), and the stored callback.
#include <gtest/gtest.h>

#include "client_assets/ContentFixture.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "repair/PhoneBatteryModule.h"
#include "repair/PhoneChipModule.h"

using namespace client;
using namespace engine;

namespace {

// Compares the main textures of good and damaged parts after a module has prepared them. `SetUp`
// gives a chip and a battery their own material with a known texture and a child named "Screw",
// which shows whether a copy kept what was under it. A module is then added to the phone, or to a
// copy of it, and its parts are read back through `MainTexture`.
class RepairTexturesTest : public testcontent::ContentTest {
protected:
    void WriteContent(const std::filesystem::path& src) override {
        testcontent::WriteSource(src, R"(, {"path": "Textures"})");
        testcontent::WritePng(src / "Assets/AssetsPackage/Textures/good.png");
        testcontent::WritePng(src / "Assets/AssetsPackage/Textures/damage.png");
    }
    void SetUp() override {
        ContentTest::SetUp();
        Initialize();
        original = mgr()->LoadAsset<Texture2D>("Shared/dot.png");
        ASSERT_NE(original, nullptr);
        GameObject* root = GameObject::Create("Stage");
        phone = GameObject::Create("Phone", root->transform());
        GameObject::Create("Phone_back", phone->transform());
        for (const char* name : {"Chip1", "Phone_battery"}) {
            GameObject* part = GameObject::Create(name, phone->transform());
            auto* material = new Material();
            material->SetMainTexture(original);
            part->AddComponent<MeshRenderer>()->SetSharedMaterials({material});
            // The renderer has only a raw pointer, so the material is handed to `owned`, which
            // keeps it for as long as the fixture lives.
            owned.emplace_back(material);
            GameObject::Create("Screw", part->transform());
        }
    }
    static Texture* MainTexture(const GameObject* go) {
        // A missing object, renderer, material or texture all give null. Where null is the
        // expected answer, check first that the object itself exists.
        auto* r = go ? go->GetComponent<MeshRenderer>() : nullptr;
        return r && r->material() ? r->material()->mainTexture() : nullptr;
    }
    Texture2D* original = nullptr;
    GameObject* phone = nullptr;
    std::vector<std::unique_ptr<Material>> owned;
};

TEST_F(RepairTexturesTest, GoodChipsGetTheGoodTextureOrNoneWhenItDoesNotLoad) {
    struct Case {
        const char* texture;
        const char* errorLine;  // empty: none expected
    } cases[] = {
        {"Textures/good.png", ""},
        {"Textures/none.png", "PhoneChipModule.ReadyPhoneChips: missing texture 'Textures/none.png'"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texture);
        log.Clear();
        GameObject* host = Instantiate(phone, phone->transform()->parent());
        auto* chips = host->AddComponent<PhoneChipModule>();
        chips->ReadyPhoneChips(false, {"Chip1"}, c.texture);
        EXPECT_EQ(chips->m_step, PhoneChipModule::BACKOFF_STEP);
        GameObject* good = chips->m_goodChips.at(0).get();
        ASSERT_NE(good, nullptr);
        // The good chip is a copy named "Good_" plus the chip's name. It loses the "Screw" child
        // and stays hidden while the module is in its back-off step.
        EXPECT_EQ(good->name(), "Good_Chip1");
        EXPECT_EQ(good->transform()->childCount(), 0);
        EXPECT_FALSE(good->activeSelf());
        // When the texture does not load, the good chip must have none at all; keeping the old one
        // would make it look like the broken chip.
        Texture* want = *c.errorLine ? nullptr : mgr()->LoadAsset<Texture>(c.texture);
        EXPECT_EQ(MainTexture(good), want);
        // Copy and source start from the same material, so this fails if the new texture is set on
        // something they share.
        EXPECT_EQ(MainTexture(host->transform()->Find("Chip1")->gameObject()), original)
            << "the broken chip keeps its look";
        EXPECT_EQ(log.Count(c.errorLine), *c.errorLine ? 1 : 0);
        DestroyImmediate(host);
    }
}

TEST_F(RepairTexturesTest, TheGoodBatteryKeepsTheOldTextureAndThePhonesBatteryLooksDamaged) {
    auto* battery = phone->AddComponent<PhoneBatteryModule>();
    battery->ReadyBattery("Textures/damage.png");
    GameObject* good = battery->m_goodBattery.get();
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->name(), "Good_battery");
    // The good battery is placed beside the phone, not under it.
    EXPECT_EQ(good->transform()->parent(), phone->transform()->parent());
    EXPECT_NE(good->transform()->Find("Screw"), nullptr) << "copied with everything under it";
    // The roles are the reverse of the chips': the given texture goes on the phone's own battery,
    // and the copy keeps the old look.
    EXPECT_EQ(MainTexture(good), original);
    EXPECT_EQ(MainTexture(battery->m_phoneBattery->gameObject()),
              mgr()->LoadAsset<Texture>("Textures/damage.png"));
}

TEST_F(RepairTexturesTest, AnEmptyCallbackKeepsTheStoredOne) {
    auto* chips = phone->AddComponent<PhoneChipModule>();
    std::vector<std::string> words;
    chips->ReadyPhoneChips(true, {}, "");  // no callback yet: nothing is sent, nothing breaks
    chips->InitCallBack([&](std::string w) { words.push_back(std::move(w)); });
    // An empty callback is ignored and does not clear the stored one. The single word at the end
    // comes from the second `ReadyPhoneChips`; the first, made with no callback, is not sent later
    // either.
    chips->InitCallBack(nullptr);
    chips->ReadyPhoneChips(true, {}, "");
    EXPECT_EQ(words, std::vector<std::string>{"ReadyPickUp"});
}

}  // namespace
