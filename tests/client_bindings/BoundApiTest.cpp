// The recorded description of what scripts see matches the Lua tables the bindings build:
// every class and its class-wide members (no extras), the operations of every component,
// no member recorded again under a subclass, and the Lua types and doc lines of members.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/ComponentRegistry.h"
#include "lua/Class.h"
#include "support/LuaFixture.h"

namespace {

// Lookups that turn the recorded class descriptions into values the tests can compare with live
// Lua tables. Both Find overloads scan lua::BoundClasses(); Member builds on the one that takes a
// name, and Names on the one that takes a ClassInfo. Find and Member give null when nothing
// matches, so a caller checks the result before using it.
class BoundApiTest : public luatest::LuaTest {
protected:
    const lua::ClassApi* Find(const std::string& qualified) {
        for (const lua::ClassApi* c : lua::BoundClasses())
            if (c->cls->qualified == qualified) return c;
        return nullptr;
    }
    // Compares addresses instead of names, which lets Names follow parent pointers. Null here
    // means the class has no recorded description.
    const lua::ClassApi* Find(const lua::ClassInfo* cls) {
        for (const lua::ClassApi* c : lua::BoundClasses())
            if (c->cls == cls) return c;
        return nullptr;
    }
    const lua::MemberApi* Member(const std::string& cls, const std::string& name) {
        const lua::ClassApi* c = Find(cls);
        if (!c) return nullptr;
        // Searches what the class itself records, so a member recorded under a base gives null
        // here.
        for (const lua::MemberApi& m : c->members)
            if (m.name == name) return &m;
        return nullptr;
    }
    // The names of kind `kinds` that `c` and its bases record.
    std::set<std::string> Names(const lua::ClassApi& c, std::initializer_list<lua::MemberKind> kinds) {
        std::set<std::string> out;
        // Starts at the class itself and climbs to the root. A base without a recorded description
        // is skipped, but the climb goes on to its parent, and a name found at two levels appears
        // once in the set.
        for (const lua::ClassInfo* k = c.cls; k; k = k->parent)
            if (const lua::ClassApi* a = Find(k))
                for (const lua::MemberApi& m : a->members)
                    if (std::find(kinds.begin(), kinds.end(), m.kind) != kinds.end()) out.insert(m.name);
        return out;
    }
};

// The set iterates in sorted order, so {"B", "A"} gives "A B", the same form as the table.sort and
// table.concat string built in Lua. An empty set gives an empty string.
std::string Joined(const std::set<std::string>& s) {
    std::string out;
    for (const std::string& n : s) out += (out.empty() ? "" : " ") + n;
    return out;
}

TEST_F(BoundApiTest, EveryRecordedClassIsInLuaWithExactlyItsClassWideMembers) {
    using K = lua::MemberKind;
    auto classes = lua::BoundClasses();
    // Without a floor, an empty class list would let the loop below pass with nothing compared.
    ASSERT_GT(classes.size(), 150u);
    for (const lua::ClassApi* c : classes) {
        std::string q = c->cls->qualified;
        // Names climbs the parents, so pairs on a class table has to yield inherited class-wide
        // members too. Methods are left out and are checked on instances by the next test.
        std::set<std::string> recorded = Names(*c, {K::Static, K::Constant, K::Enum});
        // Wrapping the statements in a function called on the spot makes them one expression for
        // Eval. Comparing the joined strings catches missing and extra names together, and a
        // failure prints both lists.
        std::string inLua = Eval<std::string>("(function() local t = {} for k in pairs(" + q +
                                              ") do t[#t + 1] = k end table.sort(t) "
                                              "return table.concat(t, ' ') end)()");
        EXPECT_EQ(inLua, Joined(recorded)) << q;
    }
    // Enumerations that sit directly in a namespace are listed apart from the classes. Each value
    // is read through its full path, namespace, enumeration, then item, and compared as a 64-bit
    // integer.
    for (const lua::NamespaceEnumApi& e : lua::BoundNamespaceEnums())
        for (const lua::EnumItem& v : e.values)
            EXPECT_EQ(Eval<int64_t>(e.ns + "." + e.name + "." + v.name), v.value) << e.name;
}

// Scripts add components through the registry entry each class makes in its own source.
TEST_F(BoundApiTest, EveryConcreteComponentIsRegisteredAndItsOperationsAreOnAnInstance) {
    // Collecting the names first lets one failure list all the unregistered classes.
    std::string unregistered;
    for (const lua::ClassApi* c : lua::BoundClasses())
        if (c->cls->addable && !engine::ComponentRegistry::FindType(*c->cls->type))
            unregistered += " " + c->cls->qualified;
    EXPECT_EQ(unregistered, "");
    int checked = 0;
    for (const lua::ClassApi* c : lua::BoundClasses()) {
        // Classes without a registry entry were reported above, so they are skipped here instead
        // of failing a second time.
        if (!c->cls->addable || !engine::ComponentRegistry::FindType(*c->cls->type)) continue;
        // Each class gets a fresh object that is switched off before the component is added.
        std::string code =
            "local g = Engine.GameObject('probe') g:SetActive(false)\n"
            "local c = g:AddComponent(" +
            c->cls->qualified + ")\nassert(c, 'none added')\n";
        // Inherited operations are checked as well, since Names climbs the parents. The method's
        // name is the assert message, so a failing script says which one is absent.
        for (const std::string& m : Names(*c, {lua::MemberKind::Method}))
            code += "assert(type(c." + m + ") == 'function', '" + m + "')\n";
        Run(code);
        ++checked;
    }
    EXPECT_GT(checked, 60);
}

// A class without a Describe of its own inherits its base's: reading it would bind the base's
// members under the subclass again.
TEST_F(BoundApiTest, NoClassRecordsAMemberItsBaseRecords) {
    // Each class is compared with all its ancestors, not just the direct parent. Name and kind
    // must both match to count as a repeat, so reusing a base's name for another kind of member is
    // allowed.
    std::string repeated;
    for (const lua::ClassApi* c : lua::BoundClasses())
        for (const lua::ClassInfo* base = c->cls->parent; base; base = base->parent)
            if (const lua::ClassApi* b = Find(base))
                for (const lua::MemberApi& m : c->members)
                    for (const lua::MemberApi& bm : b->members)
                        if (m.name == bm.name && m.kind == bm.kind)
                            repeated += " " + c->cls->qualified + "." + m.name;
    EXPECT_EQ(repeated, "");
}

TEST_F(BoundApiTest, MembersCarryLuaTypesAndDocLines) {
    const lua::ClassApi* mgr = Find("Game.AssetBundleManager");
    ASSERT_NE(mgr, nullptr);
    struct Case {
        const char* cls;
        const char* member;
        const char* type;
    };
    const Case cases[] = {
        {"Game.AssetBundleManager", "AddAssetCache",
         "fun(self: Game.AssetBundleManager, p1: string, p2: Engine.Object)"},
        {"Game.AssetBundleManager", "curManifest", "Game.ContentManifest"},
        {"Game.AssetBundleManager", "MAX_ASSETBUNDLE_CREATE_NUM", "integer"},
        {"Game.ContentManifest", "GetAllDependencies",
         "fun(self: Game.ContentManifest, p1: string): string[]"},
        {"Game.AssetBundleManager", "TryUnloadAssetBundle",
         "fun(self: Game.AssetBundleManager, p1: string, p2?: boolean): boolean"},
        {"Game.PhoneChipModule", "InitCallBack", "fun(self: Game.PhoneChipModule, p1?: fun(string))"},
        {"Game.PhoneChipModule", "ModuleStep", "Game.PhoneChipModule.ModuleStep"},
        {"Game.AssetBundleManager", "MapAssetPath",
         "fun(self: Game.AssetBundleManager, p1: string): boolean, string, string"},
    };
    for (const Case& k : cases) {
        const lua::MemberApi* m = Member(k.cls, k.member);
        ASSERT_NE(m, nullptr) << k.member;
        // Find can be dereferenced here because Member returned non-null, which it does only when
        // the class was found.
        EXPECT_EQ(lua::MemberTypeText(*Find(k.cls), *m), k.type) << k.member;
    }
    EXPECT_EQ(Member("Game.AssetBundleManager", "GetAssetBundleAsyncCreater")->doc,
              "The queued or in-flight request of a package, or nil.");
    EXPECT_FALSE(Member("Game.AssetBundleManager", "curManifest")->writable);
    EXPECT_TRUE(Member("Game.AssetBundleManager", "MAX_ASSETBUNDLE_CREATE_NUM")->writable);
    const lua::MemberApi* steps = Member("Game.CrackCodeModule", "ModuleStep");
    ASSERT_NE(steps, nullptr);
    // The size is asserted first so that a shorter list stops the test before values[3] is read.
    ASSERT_EQ(steps->values.size(), 5u);
    EXPECT_STREQ(steps->values[3].name, "INPUTNUMBERS_STEP");
    EXPECT_EQ(steps->values[3].value, 3);
}

}  // namespace
