// The generated Lua API: the definitions declare exactly what the bindings record (every class
// and member, no extras, each in its form), luac accepts them, the reference lists every member,
// and the reference is spliced between its markers or the file is left alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "bindings/LuaApiWriter.h"
#include "lua/Class.h"
#include "support/LuaFixture.h"

namespace {

namespace fs = std::filesystem;
using lua::MemberKind;

// Gives each test an empty folder for the files the API writer produces, plus helpers that read
// and write them byte for byte. The folder is made after the base fixture is set up and removed
// before the base is torn down.
class LuaApiWriterTest : public luatest::LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        // The test's name is part of the path, so tests of one run do not meet in the same folder.
        dir = fs::temp_directory_path() /
              ("vornix-lua-api-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left under the same name, so old output cannot
        // pass for new. Removing a path that does not exist is no error.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::remove_all(dir);
        LuaTest::TearDown();
    }
    // Binary mode keeps line ends as they are, which the exact comparisons below need. A file that
    // cannot be opened reads as an empty string.
    static std::string Read(const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before the next step reads it. Earlier content is replaced.
    static void Write(const fs::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }
    fs::path dir;
};

// Decides between the two key forms for methods. One with an empty luaType is keyed "Q:name"; one
// that carries a luaType is keyed "Q.name", as a field is.
bool IsMethodFunction(const lua::MemberApi& m) {
    return m.kind == MemberKind::Method && m.luaType.empty();
}

// "Q.name" for fields, statics and enumerations, "Q:name" for methods, "Q()" for a constructor.
std::set<std::string> Recorded() {
    // A set, so several constructors of a class fold into one "Q()" key, just as several overload
    // lines do in Declared.
    std::set<std::string> out;
    for (const lua::ClassApi* c : lua::BoundClasses()) {
        const std::string& q = c->cls->qualified;
        out.insert("class " + q);
        for (const lua::MemberApi& m : c->members) {
            // Meta members get no key, and Declared in turn passes over "---@operator" lines, so
            // the two sets stay comparable.
            if (m.kind == MemberKind::Meta) continue;
            if (m.kind == MemberKind::Constructor)
                out.insert(q + "()");
            else
                out.insert(q + (IsMethodFunction(m) ? ":" : ".") + m.name);
        }
    }
    // Only the enumeration's name becomes a key; its values are not part of this comparison.
    for (const lua::NamespaceEnumApi& e : lua::BoundNamespaceEnums()) out.insert(e.ns + "." + e.name);
    return out;
}

// The same keys, read back from the definition file.
std::set<std::string> Declared(const std::string& defs) {
    std::set<std::string> out;
    std::istringstream in(defs);
    std::string line, cls;
    // True from a "---@class" line until the comment block under it ends. Overload lines also
    // occur above functions, and this flag keeps those from being taken for constructors.
    bool inClassHead = false;
    while (std::getline(in, line)) {
        // Cuts from the given offset to the next space or opening parenthesis, or to the end of
        // the line. The offsets passed in are the prefix lengths: "function " has 9 characters, so
        // "function Game.AssetBundleManager:MapAssetPath(p1) end" gives
        // "Game.AssetBundleManager:MapAssetPath".
        auto word = [&](size_t from) { return line.substr(from, line.find_first_of(" (", from) - from); };
        if (line.starts_with("---@class ")) {
            cls = word(10);
            out.insert("class " + cls);
            inClassHead = true;
        } else if (inClassHead && line.starts_with("---@overload ")) {
            out.insert(cls + "()");
        } else if (inClassHead && line.starts_with("---@field ")) {
            out.insert(cls + "." + word(10));
        } else if (line.starts_with("---@enum ")) {
            out.insert(word(9));
        } else if (line.starts_with("function ")) {
            out.insert(word(9));
        } else if (!line.starts_with("---")) {
            // Reached by lines that match no branch above and do not start with "---", blank ones
            // included.
            inClassHead = false;
        }
    }
    return out;
}

TEST_F(LuaApiWriterTest, DefinitionsDeclareEveryBoundClassAndMemberAndNothingElse) {
    std::string defs = client::LuaDefinitions();
    ASSERT_TRUE(defs.starts_with("---@meta\n"));
    std::set<std::string> recorded = Recorded(), declared = Declared(defs);
    // Two empty sets would agree with each other, so a minimum size is required first.
    ASSERT_GT(recorded.size(), 1000u);
    // Checking both directions key by key names the exact difference: "not declared" is missing
    // from the file, "not bound" is extra in it.
    for (const std::string& k : recorded) EXPECT_TRUE(declared.count(k)) << "not declared: " << k;
    for (const std::string& k : declared) EXPECT_TRUE(recorded.count(k)) << "not bound: " << k;

    // Types, results, optional parameters, overloads, inheritance and doc lines.
    const char* expected[] = {
        "---@class Engine.Transform : Engine.Component\n",
        "---@field childCount integer # Read-only.\n",
        "---@field MAX_ASSETBUNDLE_CREATE_NUM integer # Most web requests in flight at once.\n",
        "---The queued or in-flight request of a package, or nil.\n",
        "---@param p1 string\n---@param p2? boolean\n---@return boolean\n"
        "function Game.AssetBundleManager:TryUnloadAssetBundle(p1, p2) end\n",
        "---@return boolean\n---@return string\n---@return string\nfunction "
        "Game.AssetBundleManager:MapAssetPath(p1) end\n",
        "---@overload fun(self: Engine.Transform, p1: Engine.Vector3, p2?: Engine.Vector3)\n",
        "---@enum Game.CrackCodeModule.ModuleStep\nGame.CrackCodeModule.ModuleStep = {\n",
        "    INPUTNUMBERS_STEP = 3,\n",
        "---@operator add(Engine.Vector3): Engine.Vector3\n",
    };
    // The fragments include their line breaks, so they also fix where a line ends and the order of
    // neighbouring lines, such as parameters before results before the function.
    for (const char* text : expected) EXPECT_NE(defs.find(text), std::string::npos) << text;
    EXPECT_EQ(defs, client::LuaDefinitions());  // sorted, so the same every time
}

TEST_F(LuaApiWriterTest, LuacAcceptsTheDefinitionFile) {
    // A machine without the compiler skips this test and does not fail it.
    if (std::system("luac5.4 -v > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "luac5.4 is not installed (package lua5.4)";
    std::string error;
    ASSERT_TRUE(client::WriteLuaApi(dir.string(), "", error)) << error;
    // With -p luac only parses and writes no output. The quotes keep a folder name with spaces as
    // one argument.
    std::string cmd = "luac5.4 -p '" + (dir / client::kLuaDefinitionFile).string() + "' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

TEST_F(LuaApiWriterTest, ReferenceHasAHeadingPerClassAndARowPerMember) {
    std::string ref = client::LuaReference();
    for (const lua::ClassApi* c : lua::BoundClasses()) {
        // The line breaks on both sides demand the whole heading, so a class whose name merely
        // begins the same way does not satisfy it.
        ASSERT_NE(ref.find("\n#### " + c->cls->qualified + "\n"), std::string::npos) << c->cls->qualified;
        for (const lua::MemberApi& m : c->members)
            EXPECT_NE(ref.find("| `" + m.name + "` |"), std::string::npos)
                << c->cls->qualified << "." << m.name;
    }
    // A pipe of an overloaded type does not split its table cell.
    EXPECT_NE(ref.find(" \\| fun("), std::string::npos);
}

TEST_F(LuaApiWriterTest, WritesBothFilesAndSplicesTheReferenceBetweenTheMarkers) {
    const std::string begin = std::string(client::kLuaReferenceBegin) + "\n",
                      end = std::string(client::kLuaReferenceEnd) + "\n";
    fs::path doc = dir / "api.md";
    // Text stands before and after the marked block so the test can show that both survive and
    // only the old text goes.
    Write(doc, "# Title\n\n" + begin + "old text\n" + end + "After.\n");
    std::string error;
    // The out folder does not exist yet, so the writer has to create it.
    ASSERT_TRUE(client::WriteLuaApi((dir / "out").string(), doc.string(), error)) << error;
    // The expected block is taken from the written reference file, which ties the document and
    // that file to the same text.
    std::string ref = Read(dir / "out" / client::kLuaReferenceFile);
    EXPECT_EQ(Read(dir / "out" / client::kLuaDefinitionFile), client::LuaDefinitions());
    EXPECT_EQ(Read(doc), "# Title\n\n" + begin + "\n" + ref + end + "After.\n");
    // Writing again changes nothing.
    ASSERT_TRUE(client::WriteLuaApi((dir / "out").string(), doc.string(), error)) << error;
    EXPECT_EQ(Read(doc), "# Title\n\n" + begin + "\n" + ref + end + "After.\n");

    struct Case {
        const char* name;
        std::string markdown;
    };
    // No markers, a begin without an end, and both in the wrong order. In each case there is no
    // block to replace, so the call must fail, name the document in its error and leave it byte
    // for byte as it was.
    const Case bad[] = {
        {"no markers", "# Title\n"},
        {"no end", "# Title\n" + begin},
        {"end first", end + begin},
    };
    for (const Case& k : bad) {
        Write(doc, k.markdown);
        EXPECT_FALSE(client::WriteLuaApi((dir / "out").string(), doc.string(), error)) << k.name;
        EXPECT_NE(error.find("api.md"), std::string::npos) << error;
        EXPECT_EQ(Read(doc), k.markdown) << k.name;  // left alone
    }
    // A plain file already holds the folder's name, so creating the folder fails. The document
    // path is empty, which leaves the folder as the only cause.
    Write(dir / "file", "x");
    EXPECT_FALSE(client::WriteLuaApi((dir / "file").string(), "", error));
    EXPECT_NE(error.find("cannot create the folder"), std::string::npos) << error;
}

}  // namespace
