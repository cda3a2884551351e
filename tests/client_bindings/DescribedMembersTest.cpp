// Each component's member description is read by both object templates and Lua: every
// described member is a template field and a writable Lua property.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationBinding.h"
#include "engine/anim/Animator.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/assets/ComponentFields.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/ui/SkeletonGraphic.h"
#include "engine/ui/UI.h"
#include "stage/FingerMoveTip.h"
#include "stage/GameStageCamera.h"
#include "stage/MeshCombine.h"
#include "stage/NpcAnimator.h"
#include "stage/ShopStageCamera.h"
#include "stage/SkeletonUIAnimator.h"
#include "support/LuaFixture.h"

namespace {

// Records the described names.
struct Names {
    // Names in the order Describe passes them, with duplicates kept. Only Field and the Property
    // overload with both a getter and a setter add to it.
    std::vector<std::string> list;
    // The parameter pack swallows whatever follows the name, so one template fits any form of
    // Field call. Returning the recorder lets a description chain its calls.
    template <class... A>
    Names& Field(const char* name, const A&...) {
        list.push_back(name);
        return *this;
    }
    // The argument count picks the overload: Property("x", get, set) lands here and is recorded,
    // while Property("x", get) goes to the one below and is not.
    template <class G, class S>
    Names& Property(const char* name, const G&, const S&) {
        list.push_back(name);
        return *this;
    }
    // What only scripts see is no template field: operations, read-only and class-wide members.
    template <class G>
    Names& Property(const char*, const G&) {
        // A getter alone gives nothing to write to, and the test below assigns to each name in the
        // list, so this one must stay out of it.
        return *this;
    }
    // From here on the functions exist so that a Describe compiles against this recorder and can
    // go on chaining. They accept any arguments and leave the list unchanged.
    template <class... A>
    Names& ReadOnlyField(const A&...) {
        return *this;
    }
    template <class... A>
    Names& StaticProperty(const A&...) {
        return *this;
    }
    template <class... A>
    Names& Constant(const A&...) {
        return *this;
    }
    template <class... A>
    Names& Method(const A&...) {
        return *this;
    }
    template <class... A>
    Names& Static(const A&...) {
        return *this;
    }
    template <class... A>
    Names& Enum(const A&...) {
        return *this;
    }
    template <class... A>
    Names& Doc(const A&...) {
        return *this;
    }
};

// Runs a component's own description against the recorder, with no instance and no Lua state. If T
// declares no Describe, C++ name lookup finds the one of its base, and the list then holds the
// base's names.
template <class T>
std::vector<std::string> Described() {
    Names n;
    T::Describe(n);
    return n.list;
}

// Joins the three views of a component that must agree. The members may come from another type
// than the one named, which is how a base's description is tested on a concrete component.
struct Case {
    const char* component;  // the template name
    const char* luaClass;   // the Lua class added to a fresh object (nil: its transform)
    // Filled by Described when the table of cases is built.
    std::vector<std::string> members;
};

// Adds nothing to the fixture; a type of its own gives these tests their suite name.
class DescribedMembersTest : public luatest::LuaTest {};

TEST_F(DescribedMembersTest, EveryDescribedMemberIsATemplateFieldAndAWritableLuaProperty) {
    using namespace engine;
    // Some components appear twice because a base has a description of its own. Collider is
    // checked through BoxCollider, Collider2D through CircleCollider2D and Graphic through Image.
    // Selectable is checked through Button, and Shadow through both Shadow and Outline. A new
    // component needs a row here to be covered.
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
        {"Transform", "nil", Described<Transform>()},
        {"RectTransform", "Engine.RectTransform", Described<RectTransform>()},
        {"Canvas", "Engine.Canvas", Described<Canvas>()},
        {"CanvasScaler", "Engine.CanvasScaler", Described<CanvasScaler>()},
        {"CanvasGroup", "Engine.CanvasGroup", Described<CanvasGroup>()},
        {"Image", "Engine.Image", Described<Graphic>()},
        {"Image", "Engine.Image", Described<Image>()},
        {"RawImage", "Engine.RawImage", Described<RawImage>()},
        {"Text", "Engine.Text", Described<Text>()},
        {"Button", "Engine.Button", Described<Selectable>()},
        {"Toggle", "Engine.Toggle", Described<Toggle>()},
        {"ToggleGroup", "Engine.ToggleGroup", Described<ToggleGroup>()},
        {"Slider", "Engine.Slider", Described<Slider>()},
        {"ScrollRect", "Engine.ScrollRect", Described<ScrollRect>()},
        {"EventSystem", "Engine.EventSystem", Described<EventSystem>()},
        {"StandaloneInputModule", "Engine.StandaloneInputModule", Described<StandaloneInputModule>()},
        {"GraphicRaycaster", "Engine.GraphicRaycaster", Described<GraphicRaycaster>()},
        {"RectMask2D", "Engine.RectMask2D", Described<RectMask2D>()},
        {"Mask", "Engine.Mask", Described<Mask>()},
        {"LayoutElement", "Engine.LayoutElement", Described<LayoutElement>()},
        {"HorizontalLayoutGroup", "Engine.HorizontalLayoutGroup", Described<HorizontalLayoutGroup>()},
        {"VerticalLayoutGroup", "Engine.VerticalLayoutGroup", Described<VerticalLayoutGroup>()},
        {"GridLayoutGroup", "Engine.GridLayoutGroup", Described<GridLayoutGroup>()},
        {"ContentSizeFitter", "Engine.ContentSizeFitter", Described<ContentSizeFitter>()},
        {"UIDissolve", "Engine.UIDissolve", Described<UIDissolve>()},
        {"Shadow", "Engine.Shadow", Described<Shadow>()},
        {"Outline", "Engine.Outline", Described<Shadow>()},
        {"Animator", "Engine.Animator", Described<Animator>()},
        {"Animation", "Engine.Animation", Described<Animation>()},
        {"ParticleSystem", "Engine.ParticleSystem", Described<ParticleSystem>()},
        {"Light", "Engine.Light", Described<Light>()},
        {"SkeletonAnimation", "Engine.SkeletonAnimation", Described<SkeletonAnimation>()},
        {"SkeletonGraphic", "Engine.SkeletonGraphic", Described<SkeletonGraphic>()},
        {"NpcAnimator", "Game.NpcAnimator", Described<client::NpcAnimator>()},
        {"SkeletonUIAnimator", "Game.SkeletonUIAnimator", Described<client::SkeletonUIAnimator>()},
        {"StaticMeshCombine", "Game.StaticMeshCombine", Described<client::StaticMeshCombine>()},
    };
    for (const Case& c : cases) {
        const ComponentRegistry::Entry* entry = ComponentRegistry::Find(c.component);
        // The entry is dereferenced in the loop below, so a missing one has to end the test here.
        ASSERT_NE(entry, nullptr) << c.component;
        // An empty list would make the member loop pass without checking anything.
        ASSERT_FALSE(c.members.empty()) << c.component;
        std::string cls = c.luaClass;
        // The transform comes with the object, so it is fetched and not added; the string "nil"
        // selects that path. The object is new for each case, so no component meets the leftovers
        // of another.
        std::string code = cls == "nil" ? "local c = Engine.GameObject('probe').transform\n"
                                        : "local c = Engine.GameObject('probe'):AddComponent(" + cls + ")\n";
        // For a member named size this adds "do local ok, v = pcall(function() return c.size end)
        // if ok then c.size = v else c.size = nil end end". Only the read is protected, so a write
        // that raises an error still fails the script. The do block ends the scope of ok and v,
        // which keeps a long member list clear of Lua's limit on local variables.
        for (const std::string& m : c.members) {
            // An expectation, not an assertion, so one run reports all the missing template fields
            // of a component.
            EXPECT_NE(entry->FindField(m), nullptr) << c.component << "." << m;
            // Written back as read (nil when the value has no Lua form, such as a material).
            code += "do local ok, v = pcall(function() return c." + m + " end) if ok then c." + m +
                    " = v else c." + m + " = nil end end\n";
        }
        // Runs once per component, after the lines for all its members are in place, so they act
        // on the same instance.
        Run(code);
    }
}

// A component that describes no member still has a template entry and a Lua class.
TEST_F(DescribedMembersTest, AComponentWithoutDescribedMembersIsATemplateTypeAndALuaClass) {
    using namespace engine;
    // Empty does not mean that scripts see nothing: the recorder ignores operations, and On and
    // Off are still found on the instance below.
    EXPECT_TRUE(Described<AnimationEventListener>().empty());
    ASSERT_NE(ComponentRegistry::Find("AnimationEventListener"), nullptr);
    Run("local c = Engine.GameObject('probe'):AddComponent(Engine.AnimationEventListener)\n"
        "assert(c ~= nil and c.On ~= nil and c.Off ~= nil)\n");
}

// The names that stay on one side, each for its reason.
TEST_F(DescribedMembersTest, NamesOnOneSideOnly) {
    using namespace engine;
    const ComponentRegistry::Entry* animator = ComponentRegistry::Find("Animator");
    const ComponentRegistry::Entry* animation = ComponentRegistry::Find("Animation");
    const ComponentRegistry::Entry* particles = ComponentRegistry::Find("ParticleSystem");
    // All three are dereferenced below, so one missing entry ends the test.
    ASSERT_TRUE(animator && animation && particles);
    // The controller and the clips are looked up on the template side and are not touched by the
    // script below.
    EXPECT_NE(animator->FindField("controller"), nullptr);
    EXPECT_NE(animation->FindField("clips"), nullptr);
    // These keys are template fields of the particle system. Two of them, main and randomSeed, are
    // also used from Lua in the script that follows.
    for (const char* key : {"settings", "main", "emission", "shape", "randomSeed", "useAutoRandomSeed"})
        EXPECT_NE(particles->FindField(key), nullptr) << key;
    // The light is written through type and read through lightType, so both names have to reach
    // the same value. The seed is read back after the write, which shows that it was stored.
    Run("local go = Engine.GameObject('probe')\n"
        "local l = go:AddComponent(Engine.Light)\n"
        "l.type = Engine.LightType.Spot\n"
        "assert(l.lightType == Engine.LightType.Spot)\n"
        "local ps = go:AddComponent(Engine.ParticleSystem)\n"
        "ps.randomSeed = 5\n"
        "assert(ps.randomSeed == 5 and ps.main ~= nil)\n");
}

}  // namespace
