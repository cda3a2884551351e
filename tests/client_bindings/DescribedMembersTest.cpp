// Each component's member description is read by both object templates and Lua: every
// described member is a template field and a writable Lua property.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "stage/FingerMoveTip.h"
#include "stage/GameStageCamera.h"
#include "stage/ShopStageCamera.h"
#include "support/LuaFixture.h"

namespace {

// Records the described names.
struct Names {
    std::vector<std::string> list;
    template <class... A>
    Names& Field(const char* name, const A&...) {
        list.push_back(name);
        return *this;
    }
    template <class... A>
    Names& Property(const char* name, const A&...) {
        list.push_back(name);
        return *this;
    }
};

template <class T>
std::vector<std::string> Described() {
    Names n;
    T::Describe(n);
    return n.list;
}

struct Case {
    const char* component;  // template name, and the Lua class to add
    const char* luaClass;
    std::vector<std::string> members;
};

class DescribedMembersTest : public luatest::LuaTest {};

TEST_F(DescribedMembersTest, EveryDescribedMemberIsATemplateFieldAndAWritableLuaProperty) {
    using namespace engine;
    const std::vector<Case> cases = {
        {"BoxCollider", "Engine.BoxCollider", Described<BoxCollider>()},
        {"BoxCollider", "Engine.BoxCollider", Described<Collider>()},
        {"SphereCollider", "Engine.SphereCollider", Described<SphereCollider>()},
        {"MeshCollider", "Engine.MeshCollider", Described<MeshCollider>()},
        {"Rigidbody", "Engine.Rigidbody", Described<Rigidbody>()},
        {"BoxCollider2D", "Engine.BoxCollider2D", Described<BoxCollider2D>()},
        {"CircleCollider2D", "Engine.CircleCollider2D", Described<CircleCollider2D>()},
        {"CircleCollider2D", "Engine.CircleCollider2D", Described<Collider2D>()},
        {"Camera", "Engine.Camera", Described<Camera>()},
        {"GameStageCamera", "Game.GameStageCamera", Described<client::GameStageCamera>()},
        {"ShopStageCamera", "Game.ShopStageCamera", Described<client::ShopStageCamera>()},
        {"FingerMoveTip", "Game.FingerMoveTip", Described<client::FingerMoveTip>()},
    };
    for (const Case& c : cases) {
        const ComponentRegistry::Entry* entry = ComponentRegistry::Find(c.component);
        ASSERT_NE(entry, nullptr) << c.component;
        ASSERT_FALSE(c.members.empty()) << c.component;
        std::string code = std::string("local c = Engine.GameObject('probe'):AddComponent(") + c.luaClass + ")\n";
        for (const std::string& m : c.members) {
            EXPECT_NE(entry->FindField(m), nullptr) << c.component << "." << m;
            code += "c." + m + " = c." + m + "\n";
        }
        Run(code);
    }
}

}  // namespace
