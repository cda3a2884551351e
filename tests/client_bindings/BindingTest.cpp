// Binding helpers and the engine bindings: calling conventions, properties, value types,
// engine objects through weak handles, callbacks, containers, and the errors of bad calls.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Channels.h"
#include "core/Setting.h"
#include "diag/LoggerHelper.h"
#include "engine/assets/Prefab.h"
#include "support/LuaFixture.h"

using namespace engine;

namespace {

// A component with the kinds of members the client's classes have.
class Probe : public MonoBehaviour {
public:
    float minX = 1.5f;
    int count = 0;
    std::string label = "probe";
    std::vector<int> values;
    // Weak reference: once the Transform is destroyed, Lua reads this field as nil.
    Ref<Transform> target;
    std::function<void(std::string)> m_callback;
    // Unlike m_callback, which Fire guards, this and the next two are called directly by the
    // tests, so Lua must set them first: calling an empty std::function throws
    // std::bad_function_call.
    std::function<void(int)> m_onIndex;
    std::function<void()> m_onDone;
    std::function<int(int, int)> m_combine;

    void InitCallBack(std::function<void(std::string)> cb) { m_callback = std::move(cb); }
    void Fire(const std::string& word) {
        if (m_callback) m_callback(word);
    }
    int Sum(const std::vector<int>& v) const {
        int s = 0;
        for (int x : v) s += x;
        return s;
    }
    std::map<std::string, int> Counts(const std::vector<std::string>& words) const {
        std::map<std::string, int> m;
        // A new key starts at 0 before the increment: a, b, a gives a = 2 and b = 1.
        for (auto& w : words) ++m[w];
        return m;
    }
    std::vector<GameObject*> Children() const {
        std::vector<GameObject*> out;
        for (Transform* t : transform()->children()) out.push_back(t->gameObject());
        return out;
    }
};

struct Bag {
    std::vector<std::string> names;
    // Empty maps to nil in Lua and back: assigning nil clears a limit of 3.
    std::optional<int> limit;
    int Size() const { return int(names.size()); }
};

std::shared_ptr<Bag> MakeBag(std::vector<std::string> names) {
    auto b = std::make_shared<Bag>();
    b->names = std::move(names);
    return b;
}

// The gap between 0 and 3 shows that Lua gets the enumerator's value, not its position.
enum class Mode { Off = 0, On = 3 };

// A plain class chain: Gauge adds to Meter and makes its writable `level` read-only.
struct Meter {
    int level = 1;
    int Twice() const { return level * 2; }
};
struct Gauge : Meter {
    int scale = 3;
};
// Bound by address as a static field, so a write through Gauge is read back through Meter.
int g_meterUnits = 7;

class BindingTest : public luatest::LuaTest {
protected:
    // The base SetUp must come first, since env is used on the next line. The classes registered
    // here serve the whole fixture; Meter and Gauge are bound only in the test that needs them.
    void SetUp() override {
        LuaTest::SetUp();
        lua_State* L = env->L();
        engine::ComponentRegistry::Register<Probe>();  // scripts add components through the registry
        // Naming MonoBehaviour as the base gives scripts inherited members such as gameObject and
        // transform. The lambdas take the Probe as first parameter, which lets them act as methods
        // that store a callback straight into a field. No constructor is bound, so scripts create
        // a Probe with AddComponent.
        lua::Class<Probe, MonoBehaviour>(L, "Game", "Probe")
            .Field("minX", &Probe::minX)
            .Field("count", &Probe::count)
            .Field("label", &Probe::label)
            .Field("values", &Probe::values)
            .Field("target", &Probe::target)
            .Method("InitCallBack", &Probe::InitCallBack)
            .Method("Fire", &Probe::Fire)
            .Method("Sum", &Probe::Sum)
            .Method("Counts", &Probe::Counts)
            .Method("Children", &Probe::Children)
            .Method("OnIndex", [](Probe& p, std::function<void(int)> f) { p.m_onIndex = std::move(f); })
            .Method("OnDone", [](Probe& p, std::function<void()> f) { p.m_onDone = std::move(f); })
            .Method("Combine", [](Probe& p, std::function<int(int, int)> f) { p.m_combine = std::move(f); })
            .Constant("MAX_COUNT", 5)
            .Enum<Mode>("Mode", {{"Off", Mode::Off}, {"On", Mode::On}});
        // The constructor returns a shared_ptr, so Game.Bag() and Bag.Make both give Lua shared
        // ownership of a Bag.
        lua::Class<Bag>(L, "Game", "Bag")
            .Constructor([] { return std::make_shared<Bag>(); })
            .Field("names", &Bag::names)
            .Field("limit", &Bag::limit)
            .Method("Size", &Bag::Size)
            .Static("Make", &MakeBag);
    }
};

TEST_F(BindingTest, CallingConventionsOfArchitecture) {
    // Handles compare equal when they refer to the same object and work as table keys, so the
    // lookup through Find hits the entry stored under go. The comparison with 7.2 has a tolerance
    // because minX is a float while Lua numbers are doubles.
    Run(R"lua(
        local go = Engine.GameObject("Phone")
        assert(Engine.GameObject.Find("Phone") == go)
        assert(go.name == "Phone")
        go.name = "Phone2"
        local t = go:GetComponent(Engine.Transform)
        assert(t == go.transform)
        go.transform.localPosition = Engine.Vector3(0, 1, 0)
        assert(go.transform.localPosition == Engine.Vector3(0, 1, 0))
        local p = go:AddComponent(Game.Probe)
        p.minX = 7.2
        assert(math.abs(p.minX - 7.2) < 1e-5)
        assert(Game.Probe.MAX_COUNT == 5 and Game.Probe.Mode.On == 3)
        assert(Engine.Space.World == 0)
        local keyed = { [go] = "yes" }
        assert(keyed[Engine.GameObject.Find("Phone2")] == "yes")
    )lua");
    GameObject* go = GameObject::Find("Phone2");
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->transform()->localPosition(), Vector3(0, 1, 0));
    ASSERT_NE(go->GetComponent<Probe>(), nullptr);
    EXPECT_FLOAT_EQ(go->GetComponent<Probe>()->minX, 7.2f);
}

// A derived class has every member of its bases (operations, properties, class-wide
// fields and properties), its own win, and a read-only property stays read-only over a
// writable one of the base; a class table lists its inherited fields.
TEST_F(BindingTest, DerivedClassesHaveTheirBasesMembers) {
    lua_State* L = env->L();
    // MAX is 9 here and 4 in Gauge; Unit and units are bound on Meter alone, so Gauge can only
    // reach them by inheritance.
    lua::Class<Meter>(L, "Game", "Meter")
        .Constructor([] { return std::make_shared<Meter>(); })
        .Field("level", &Meter::level)
        .Method("Twice", &Meter::Twice)
        .Static("Unit", [] { return std::string("mm"); })
        .StaticField("units", &g_meterUnits)
        .Constant("MAX", 9);
    // &Gauge::level has the type int Meter::*, because the member is declared in the base; the
    // binding must accept that for a Gauge.
    lua::Class<Gauge, Meter>(L, "Game", "Gauge")
        .Constructor([] { return std::make_shared<Gauge>(); })
        .ReadOnlyField("level", &Gauge::level)
        .Field("scale", &Gauge::scale)
        .Constant("MAX", 4);
    // pairs lists MAX once, with Gauge's own entry in place of the inherited one, plus the
    // inherited Unit; the static field units is readable but not listed. A Meter keeps its
    // writable level, so setting 5 makes Twice return 10.
    Run(R"lua(
        local g = Game.Gauge()
        assert(g:Twice() == 2 and g.level == 1 and g.scale == 3)
        assert(Game.Gauge.Unit() == "mm" and Game.Gauge.units == 7 and Game.Gauge.MAX == 4)
        Game.Gauge.units = 8
        assert(Game.Meter.units == 8)
        assert(g.missing == nil and Game.Gauge.missing == nil)
        local ok, err = pcall(function() g.level = 5 end)
        assert(not ok and err:find("Gauge.level is read-only", 1, true), err)
        local m = Game.Meter()
        m.level = 5
        assert(m:Twice() == 10)
        local names = {}
        for k in pairs(Game.Gauge) do names[#names + 1] = k end
        table.sort(names)
        assert(table.concat(names, " ") == "MAX Unit", table.concat(names, " "))
    )lua");
}

TEST_F(BindingTest, ComponentsComeBackAsTheirOwnClass) {
    auto* go = GameObject::Create("Holder");
    go->AddComponent<Probe>()->label = "from C++";
    // Lookup by name or by a base class gives the same Probe with its own fields. GetComponents
    // finds 2 because the Transform counts as a Component. The clone's label must be "from C++",
    // as a freshly built Probe would say "probe".
    Run(R"lua(
        local go = Engine.GameObject.Find("Holder")
        local c = go:GetComponent("Probe")
        assert(c.label == "from C++", tostring(c.label))
        assert(go:GetComponent(Game.Probe) == c)
        assert(#go:GetComponents(Engine.Component) == 2)
        assert(go:GetComponent(Engine.Behaviour) == c)
        assert(c.gameObject == go and c.transform == go.transform)
        assert(tostring(go) == "Holder (GameObject)")
        local child = Engine.GameObject("Kid")
        child.transform:SetParent(go.transform, false)
        assert(go.transform:Find("Kid") == child.transform)
        assert(go:GetComponentInChildren(Game.Probe) == c)
        assert(Engine.Object.FindObjectOfType(Game.Probe) == c)
        local copy = Engine.Object.Instantiate(go)
        assert(copy.name == "Holder(Clone)" and copy:GetComponent(Game.Probe).label == "from C++")
    )lua");
}

TEST_F(BindingTest, ObjectTemplatesInstantiateFromLua) {
    std::string error;
    std::unique_ptr<Prefab> stage = Prefab::Parse(R"({"name": "Stage", "children": [{"name": "Backdrop"}]})",
                                                  "Models/Stage/Stage.prefab", &error);
    ASSERT_NE(stage, nullptr) << error;
    GameObject* holder = GameObject::Create("Holder");
    // Passed as the base type Object, so that it is a Prefab must be found out at run time.
    env->SetGlobal("template", static_cast<Object*>(stage.get()));
    env->SetGlobal("holder", holder->transform());
    Run(R"lua(
        local placed = Engine.Object.Instantiate(template)
        assert(placed.name == "Stage(Clone)", tostring(placed.name))
        assert(placed.transform:Find("Backdrop") ~= nil)
        local under = Engine.Object.Instantiate(template, holder)
        assert(under.transform.parent == holder)
    )lua");
    // Only the second copy went under holder; the first was made without a parent.
    EXPECT_EQ(holder->transform()->childCount(), 1);
}

TEST_F(BindingTest, DestroyedObjectsRaiseErrorsNeverCrash) {
    // go, tr and probe are globals so that the later chunks can still reach them after the object
    // is gone. Destroying the GameObject takes its Transform and Probe along.
    Run(R"lua(
        go = Engine.GameObject("Doomed")
        tr = go.transform
        probe = go:AddComponent(Game.Probe)
        Engine.Object.DestroyImmediate(go)
        assert(Engine.Object.IsNull(go) and go:IsNull() and Engine.Object.IsNull(nil))
        assert(tostring(go) == "null (destroyed GameObject)")
    )lua");
    struct Case {
        const char* code;
        const char* message;
    };
    // The cases cover a method call, a property read, a property write, a call on a component and
    // a destroyed object passed as an argument. Each chunk is one line, hence test:1, and the full
    // message is compared.
    for (auto [code, message] : std::vector<Case>{
             {"go:SetActive(true)", "test:1: GameObject:SetActive: the GameObject has been destroyed"},
             {"local n = go.name", "test:1: Object.name: the GameObject has been destroyed"},
             {"tr.localPosition = Engine.Vector3()",
              "test:1: Transform.localPosition: the Transform has been destroyed"},
             {"probe:Fire('x')", "test:1: Probe:Fire: the Probe has been destroyed"},
             {"local o = Engine.GameObject('Alive') o.transform:SetParent(tr)",
              "test:1: bad argument #1 to 'Transform:SetParent' (the Transform has been destroyed)"},
         }) {
        EXPECT_EQ(Fail(code), message) << code;
    }
    // Destroy at the end of the frame: usable during the frame, an error after it.
    Run("later = Engine.GameObject('Later') Engine.Object.Destroy(later)");
    // No frame has run since Destroy, so the object is still usable even from a new chunk.
    Run("assert(later.name == 'Later')");
    Frames(1);
    EXPECT_EQ(Fail("later:SetActive(false)"),
              "test:1: GameObject:SetActive: the GameObject has been destroyed");
}

TEST_F(BindingTest, BadCallsNameTheFunctionAndTheArgument) {
    Run("go = Engine.GameObject('A') p = go:AddComponent(Game.Probe)");
    struct Case {
        const char* code;
        const char* message;
    };
    // Some cases need a closer look: go.SetActive(true) with a dot passes true as self; 1.5 has no
    // integer form, whereas 2^40 is whole but exceeds a 32-bit int; in {1, 'x'} the element index
    // counts from 1 as in Lua.
    for (auto [code, message] : std::vector<Case>{
             {"go:SetActive(1)",
              "test:1: bad argument #1 to 'GameObject:SetActive' (boolean expected, got number)"},
             {"go:SetActive()",
              "test:1: wrong number of arguments to 'GameObject:SetActive' (expected 1, got 0)"},
             {"go.transform:SetParent(nil, true, 3)",
              "test:1: wrong number of arguments to 'Transform:SetParent' (expected 1 to 2, got 3)"},
             {"go.SetActive(true)",
              "test:1: bad self to 'GameObject:SetActive' (GameObject expected, got boolean; call operations "
              "with ':')"},
             {"go.transform:SetParent(go)",
              "test:1: bad argument #1 to 'Transform:SetParent' (Transform expected, got GameObject)"},
             {"p:Sum({1, 'x'})",
              "test:1: bad argument #1 to 'Probe:Sum' (element [2]: number expected, got string)"},
             {"p.count = 1.5", "test:1: bad value for 'Probe.count' (number has no integer representation)"},
             {"go.transform.childCount = 2", "test:1: Transform.childCount is read-only"},
             {"go.nmae = 'x'", "test:1: GameObject has no field 'nmae' to set"},
             {"Engine.Vector3(1, 'y')", "test:1: bad argument #2 to 'Vector3' (number expected, got string)"},
             // Arguments are read in order: the first bad one is named.
             {"Engine.Vector3('x', 'y')",
              "test:1: bad argument #1 to 'Vector3' (number expected, got string)"},
             {"p.count = 2^40", "test:1: bad value for 'Probe.count' (integer out of range)"},
             {"local v = Engine.Vector3() * 'k'",
              "test:1: no variant of 'Vector3.__mul' takes (Vector3, string)"},
             {"go:AddComponent(Engine.Component)",
              "test:1: AddComponent: Engine.Component cannot be added (not a concrete component class)"},
             {"go:AddComponent('Probe')",
              "test:1: bad argument #1 to 'GameObject:AddComponent' (class expected (such as "
              "Engine.Transform), got string)"},
             {"Engine.Transform()", "test:1: Engine.Transform cannot be constructed from Lua"},
             {"Engine.Time.frameCount = 3", "test:1: Engine.Time.frameCount is read-only"},
             {"go.transform:GetChild(0)",
              "test:1: Transform:GetChild: index 0 is out of bounds (0 children)"},
             // Raw functions report through the same protection.
             {"Engine.LayerMask.GetMask('Default', {})",
              "test:1: bad argument #2 to 'LayerMask.GetMask' (string expected, got table)"},
         }) {
        EXPECT_EQ(Fail(code), message) << code;
    }
    // Unknown members read as nil; calling one is Lua's own error.
    Run("assert(go.noSuchThing == nil)");
}

TEST_F(BindingTest, ValueTypesCopyAndComputeLikeTheEngine) {
    // b and a are one value, so b.x = 10 also changes a; c is built by a call, so c.y = 20 leaves
    // a.y at 2. Scaling a color includes alpha, giving 0.5. A Rect excludes its far edge: x = 10
    // lies outside a width of 10, while 9 is inside.
    Run(R"lua(
        local V3 = Engine.Vector3
        local a = V3(1, 2, 3)
        local b = a
        b.x = 10                          -- a copy is a copy only when made by a call
        local c = V3(a.x, a.y, a.z)
        c.y = 20
        assert(a.y == 2)
        assert((V3(1, 0, 0) + V3(0, 2, 0)) == V3(1, 2, 0))
        assert((V3(1, 1, 1) * 2) == (2 * V3(1, 1, 1)))
        assert(-V3(1, 0, 0) == V3.left)
        assert(math.abs(V3.Distance(V3.zero, V3(3, 4, 0)) - 5) < 1e-6)
        assert(V3.Cross(V3.right, V3.up) == V3.forward)
        assert(tostring(V3(1, 2, 3)) == "(1.00, 2.00, 3.00)")
        local q = Engine.Quaternion.Euler(0, 90, 0)
        assert((q * V3.forward) == V3.right)
        assert((Engine.Quaternion.identity * q) == q)
        local col = Engine.Color(1, 0, 0) * 0.5
        assert(math.abs(col.r - 0.5) < 1e-6 and col.a == 0.5)
        assert(tostring(Engine.Color.red) == "RGBA(1.000, 0.000, 0.000, 1.000)")
        local r = Engine.Rect(0, 0, 10, 5)
        assert(r:Contains(Engine.Vector2(9, 4)) and not r:Contains(Engine.Vector2(10, 1)))
        assert(r.center == Engine.Vector2(5, 2.5))
        local v4 = Engine.Vector4(1, 2, 3, 4) - Engine.Vector4.one
        assert(v4.w == 3)
    )lua");
    auto* go = GameObject::Create("Mover");
    go->transform()->SetLocalPosition(Vector3(1, 2, 3));
    // The getter returns a copy, so (1, 2, 3) only becomes (100, 2, 3) when p is assigned back;
    // Translate then adds 1 to z, and with no rotation this gives (100, 2, 4).
    Run(R"lua(
        local t = Engine.GameObject.Find("Mover").transform
        local p = t.localPosition
        p.x = 100                         -- changes the copy, not the transform
        assert(t.localPosition.x == 1)
        t.localPosition = p
        t:Translate(Engine.Vector3(0, 0, 1))
    )lua");
    EXPECT_EQ(go->transform()->localPosition(), Vector3(100, 2, 4));
}

TEST_F(BindingTest, CallbacksOfEveryShapeAndTheirErrors) {
    auto* go = GameObject::Create("Cb");
    Probe* p = go->AddComponent<Probe>();
    // words is global so that the check below can read it; p can be local, as the callbacks are
    // held on the C++ side from here on.
    Run(R"lua(
        words = {}
        local p = Engine.GameObject.Find("Cb"):GetComponent(Game.Probe)
        p:InitCallBack(function(w) words[#words + 1] = w end)
        p:OnIndex(function(i) words[#words + 1] = "#" .. i end)
        p:OnDone(function() words[#words + 1] = "done" end)
        p:Combine(function(a, b) return a * 10 + b end)
    )lua");
    p->Fire("BackOffOK");
    p->m_onIndex(3);
    p->m_onDone();
    // 4 * 10 + 2 = 42, whereas swapped arguments would give 24.
    EXPECT_EQ(p->m_combine(4, 2), 42);
    // An empty message means the chunk ran without error. The joined list also proves the order of
    // the calls.
    EXPECT_EQ(env->DoString("assert(table.concat(words, ',') == 'BackOffOK,#3,done')").message, "");
    EXPECT_EQ(env->heldCallbacks(), 4);

    Run(R"lua(Engine.GameObject.Find("Cb"):GetComponent(Game.Probe):InitCallBack(function(w) error("no " .. w) end))lua");
    log.Clear();
    // The Lua error must not escape into the C++ caller; it ends up as one logged error.
    p->Fire("Word");
    ASSERT_EQ(log.errors().size(), 1u);
    // rfind with position 0 tests for a prefix, so the traceback itself is left open.
    EXPECT_EQ(log.errors()[0].rfind("Lua exception : test:1: no Word\n stack traceback:", 0), 0u)
        << log.errors()[0];

    // A result of the wrong type gives the default value and one line.
    Run(R"lua(Engine.GameObject.Find("Cb"):GetComponent(Game.Probe):Combine(function() return "x" end))lua");
    log.Clear();
    EXPECT_EQ(p->m_combine(1, 2), 0);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(log.errors()[0].rfind("Lua exception : bad result (number expected, got string)", 0), 0u)
        << log.errors()[0];

    // The environment goes away: the callbacks C++ still holds do nothing.
    env.reset();
    log.Clear();
    // The Probe and its std::function members outlive the environment, so these are real calls
    // into callbacks whose Lua state is gone; m_combine falls back to 0 and nothing is logged.
    p->Fire("After");
    p->m_onDone();
    EXPECT_EQ(p->m_combine(1, 2), 0);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(BindingTest, ListsArraysMapsOptionalsAndSharedObjects) {
    auto* go = GameObject::Create("Lists");
    go->AddComponent<Probe>();
    GameObject::Create("A", go->transform());
    GameObject::Create("B", go->transform());
    // Lua lists count from 1 and C++ children from 0, so kids[2] is B, the child GetChild(1)
    // returns below. A table written to values replaces the vector, and reading the field gives a
    // table of the two elements.
    Run(R"lua(
        local p = Engine.GameObject.Find("Lists"):GetComponent(Game.Probe)
        assert(p:Sum({1, 2, 3, 4}) == 10)
        p.values = {5, 6}
        local vals = p.values
        assert(#vals == 2 and vals[2] == 6)
        local counts = p:Counts({"a", "b", "a"})
        assert(counts.a == 2 and counts.b == 1)
        local kids = p:Children()
        assert(#kids == 2 and kids[1].name == "A" and kids[2].name == "B")
        p.target = kids[2].transform
        assert(p.target == kids[2].transform)
        local bag = Game.Bag.Make({"x", "y"})
        assert(bag:Size() == 2 and bag.names[1] == "x")
        assert(bag.limit == nil)
        bag.limit = 3
        assert(bag.limit == 3)
        bag.limit = nil
        assert(bag.limit == nil)
        local bytes = Engine.GameObject.Find("Lists").name
    )lua");
    Probe* p = go->GetComponent<Probe>();
    EXPECT_EQ(p->values, (std::vector<int>{5, 6}));
    EXPECT_EQ(p->target.get(), go->transform()->GetChild(1));
    // A handle whose object is destroyed reads as nil.
    DestroyImmediate(go->transform()->GetChild(1)->gameObject());
    // Only B was destroyed; Lists and its Probe are still alive, so the lookup works and target
    // alone reads nil.
    Run("assert(Engine.GameObject.Find('Lists'):GetComponent(Game.Probe).target == nil)");
}

TEST_F(BindingTest, EngineStaticsAndEnumerations) {
    Frames(3);
    Run(R"lua(
        assert(Engine.Time.frameCount == 3)
        assert(math.abs(Engine.Time.deltaTime - 1/60) < 1e-6)
        Engine.Time.timeScale = 0.5
        assert(Engine.Application.platform == Engine.RuntimePlatform.LinuxPlayer)
        assert(Engine.Screen.width > 0)
        Engine.PlayerPrefs.SetInt("k", 9)
        assert(Engine.PlayerPrefs.GetInt("k") == 9 and Engine.PlayerPrefs.GetInt("none", 4) == 4)
        Engine.Debug.Log("hello", 1)
        Engine.Debug.LogError("bad thing")
        assert(Engine.SceneManager.GetActiveScene().name ~= nil)
        Game.Setting.SERVER_RESOURCE_ADDR = "http://127.0.0.1:1/"
        assert(Game.Setting.REPORT_ERROR_URL == nil)
        local cm = Game.ChannelManager.instance
        assert(cm:IsInternalVersion())
        cm:Init("BetaTest")
        assert(cm.channel:GetPackageName() == "Vornix-BETA" and cm.channel.type == Game.ChannelType.BetaTest)
        assert(not cm:IsInternalVersion())
    )lua");
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    EXPECT_EQ(log.Count("hello 1"), 1);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(log.errors()[0], "bad thing");
    EXPECT_NE(log.lines().back().stack.find("test:10"), std::string::npos) << log.lines().back().stack;
    EXPECT_EQ(client::Setting::SERVER_RESOURCE_ADDR, "http://127.0.0.1:1/");
    // This setting, the time scale and the channel manager are statics that outlive the fixture,
    // so a later test would otherwise see the changed values.
    client::Setting::SERVER_RESOURCE_ADDR.reset();
    Time::SetTimeScale(1);
    client::ChannelManager::Release();
}

}  // namespace

// A singleton's Startup() from Lua starts it, called on the class or on the instance.
TEST_F(BindingTest, LoggerHelperStartupFromLuaStartsIt) {
    // Without this check, an instance left by an earlier test would let the test pass without
    // Startup doing anything.
    ASSERT_FALSE(client::LoggerHelper::HasInstance());
    Run("Game.LoggerHelper:Startup()");
    ASSERT_TRUE(client::LoggerHelper::HasInstance());
    // With a colon the class or the instance is passed as an extra first argument, with a dot
    // nothing is; the binding accepts these forms, and a repeated call leaves the singleton in
    // place.
    Run("Game.LoggerHelper.Instance:Startup() Game.LoggerHelper.Startup()");
    EXPECT_TRUE(client::LoggerHelper::HasInstance());
}
