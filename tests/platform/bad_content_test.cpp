// Hostile content files: every reader of JSON says what is wrong and where, and never crashes or reads a
// file outside the content folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "common/fixture.h"
#include "platform/object/object.h"
#include "platform/scene/content_format.h"
#include "platform/scene/value.h"

using namespace zv;

namespace {

// `levels` arrays (or objects under key "a") around a 1, far deeper than any stack holds when every level
// costs a call.
std::string nested(size_t levels, bool objects) {
    // An object level costs six characters, five for the opening and one for the closing brace, so
    // 200,000 levels need 1,200,001 with the 1. Arrays take only two a level and leave the rest of
    // the reserve unused.
    std::string s;
    s.reserve(levels * 6 + 1);
    for (size_t i = 0; i < levels; ++i)
        s += objects ? "{\"a\":" : "[";
    // The innermost value is a number, so no array or object is empty and a walk through first
    // elements ends here.
    s += "1";
    for (size_t i = 0; i < levels; ++i)
        s += objects ? "}" : "]";
    return s;
}

// `text` is what a reader is fed, `mustSay` a piece its message has to contain, and `what` only
// labels a failed check.
struct BadJson {
    const char* what;
    std::string text;
    const char* mustSay;
};

// The last entry pins down the limit. The outer object is level 1 and its opening text fills 27
// columns, so the 128 brackets stand in columns 28 to 155 and the last of them opens level 129.
const BadJson kBadJson[] = {
    {"arrays nested 200,000 deep", nested(200000, false), "nested deeper than 128 levels"},
    {"objects nested 200,000 deep", nested(200000, true), "nested deeper than 128 levels"},
    {"a number beyond a double", R"({"objects": [{"name": "A", "position": [1e999, 0, 0]}]})",
     "number overflow parsing '1e999'"},
    {"a negative number beyond a double", R"({"objects": [{"name": "A", "position": [0, -2e400, 0]}]})",
     "at line 1"},
    {"one level too deep", "{\"objects\": [], \"comment\": " + nested(128, false) + "}",
     "at line 1, column 155: arrays and objects nested deeper"},
};

// Every reader of content files: the text goes in as the file `label`, and the reader's message comes back.
struct Reader {
    const char* name;
    const char* label;
    // A plain function pointer, so the lambdas in the table can't capture; everything they need
    // comes in as arguments. False means the text was rejected.
    bool (*read)(const std::string& dir, const std::string& text, std::string& err);
};

void write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before a reader opens it. Binary mode keeps the bytes as given.
    std::ofstream(path, std::ios::binary) << text;
}

const Reader kReaders[] = {
    {"scene text", "scenes/hostile.json",
     [](const std::string& dir, const std::string& text, std::string& err) {
         std::vector<Object*> roots;
         return loadSceneText(text, "scenes/hostile.json", dir, roots, err);
     }},
    {"prefab file", "prefabs/hostile.json",
     [](const std::string& dir, const std::string& text, std::string& err) {
         // The hostile text goes to disk and a well-formed scene pulls it in. The message must
         // then name the prefab file, not scenes/host.json, which merely refers to it.
         write(dir + "/prefabs/hostile.json", text);
         std::vector<Object*> roots;
         return loadSceneText(R"({"objects": [{"prefab": "hostile"}]})", "scenes/host.json", dir, roots, err);
     }},
    {"build list", "build.json",
     [](const std::string& dir, const std::string& text, std::string& err) {
         write(dir + "/build.json", text);
         BuildList list;
         return list.load(dir, err);
     }},
    {"content layout", "scenes/hostile.json",
     [](const std::string&, const std::string& text, std::string& err) {
         // This reader works on the text alone: nothing is written to the folder, and the
         // formatted output is dropped.
         std::string out;
         return formatContent(text, "scenes/hostile.json", out, err);
     }},
};

class HostileContent : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The process id and test name keep tests running at the same time out of each other's
        // folders. The removal below clears what an earlier run with the same id may have left.
        dir = (std::filesystem::temp_directory_path() /
               ("zv-hostile-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                  .string();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir + "/prefabs");
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        EngineFixture::TearDown();
    }
    std::string dir;
};

}  // namespace

TEST_F(HostileContent, EveryJsonReaderRejectsDeepNestingAndHugeNumbersNamingTheFile) {
    for (const Reader& r : kReaders)
        for (const BadJson& b : kBadJson) {
            std::string err;
            // A rejected file must leave no objects behind, so the count is taken before each read
            // and compared after it.
            size_t before = engine->objects().size();
            EXPECT_FALSE(r.read(dir, b.text, err)) << r.name << ", " << b.what;
            EXPECT_NE(err.find(r.label), std::string::npos) << r.name << ", " << b.what << ": " << err;
            EXPECT_NE(err.find(b.mustSay), std::string::npos) << r.name << ", " << b.what << ": " << err;
            EXPECT_EQ(engine->objects().size(), before) << r.name << ", " << b.what;
        }
}

TEST(JsonReader, TheDeepestAcceptedFileReadsWhole) {
    Value v;
    std::string err;
    // An assertion rather than an expectation, because the loop below indexes into the parsed
    // value.
    ASSERT_TRUE(parseJson(nested(kMaxJsonDepth, false), "deep.json", v, err)) << err;
    int depth = 0;
    // Follows the first element down, counting arrays, and stops at the number in the middle.
    for (const Value* p = &v; p->kind == Value::Array; p = &p->arr[0])
        ++depth;
    EXPECT_EQ(depth, kMaxJsonDepth);
    // One level more has to fail, and with objects this time, as both kinds count towards the same
    // limit.
    EXPECT_FALSE(parseJson(nested(kMaxJsonDepth + 1, true), "deep.json", v, err));
    EXPECT_NE(err.find("deep.json: not valid JSON (at line 1, column"), std::string::npos) << err;
}

// As the JSON library's documents had it before the reader built values itself.
TEST(JsonReader, ARepeatedKeyKeepsItsFirstPlaceAndItsLastValue) {
    Value v;
    std::string err;
    ASSERT_TRUE(parseJson(R"({"a": 1, "b": {"c": true, "c": false}, "a": [3]})", "dup.json", v, err)) << err;
    // The second "a" replaces the 1 with [3] but stays ahead of "b", giving two entries, not
    // three. The size and kind are asserted before the entries are indexed.
    ASSERT_EQ(v.map.size(), 2u);
    EXPECT_EQ(v.map[0].first, "a");
    ASSERT_EQ(v.map[0].second.kind, Value::Array);
    EXPECT_EQ(v.map[0].second.arr[0].num, 3);
    ASSERT_EQ(v.map[1].second.map.size(), 1u);
    EXPECT_FALSE(v.map[1].second.map[0].second.b);
}

// A prefab name is a name in content/prefabs, never a way to another file: outside.json is a good prefab,
// and none of these names may reach it.
TEST_F(HostileContent, PrefabNamesThatLeaveThePrefabsFolderAreRejected) {
    // Each planted file is a valid prefab, so a name that got through would load and not fail for
    // some other reason.
    const std::string good = R"({"objects": [{"name": "Outside"}]})";
    write(dir + "/outside.json", good);
    write(dir + "/prefabs/inside.json", good);
    write(dir + "/other/outside.json", good);
    // Two spellings of one name, since the scene text goes through JSON unescaping and the direct
    // call doesn't: the JSON text ..\\outside and the raw ..\outside are the same name.
    struct Name {
        const char* json;  // as written in a scene file
        const char* raw;  // as code passes it
    };
    const Name bad[] = {{"../outside", "../outside"},           {"../other/outside", "../other/outside"},
                        {"a/../../outside", "a/../../outside"}, {"/outside", "/outside"},
                        {"..\\\\outside", "..\\outside"},       {"inside\\n", "inside\n"}};
    SceneManager manager(*engine, BuildList{}, dir);
    for (auto [json, raw] : bad) {
        std::string err;
        std::vector<Object*> roots;
        std::string scene = std::string(R"({"objects": [{"prefab": ")") + json + "\"}]}";
        EXPECT_FALSE(loadSceneText(scene, "scenes/s.json", dir, roots, err)) << json;
        EXPECT_NE(err.find("is not a prefab name"), std::string::npos) << json << ": " << err;
        // The same name is tried a second way, straight through the manager, which has its own
        // wording for the refusal.
        EXPECT_EQ(manager.instantiatePrefab(raw, err), nullptr) << json;
        EXPECT_NE(err.find("a prefab name is a plain name"), std::string::npos) << json << ": " << err;
    }
    // This has to come before the good prefab is made, because inside.json also names its object
    // "Outside".
    EXPECT_EQ(findByPath("Outside"), nullptr);
    std::string err;
    // A plain name from the same folder still works, so the refusals above come from the names and
    // not from the setup.
    ASSERT_NE(manager.instantiatePrefab("inside", err), nullptr) << err;
}

TEST_F(HostileContent, BuildListSceneFilesStayInsideTheContentFolder) {
    // The rule is about how the path is written, not just where it leads: the last two would
    // resolve to a place inside the folder and are refused as well.
    const char* bad[] = {"../stage.json",  "/tmp/stage.json", "scenes/../../stage.json", "",
                         "scenes//x.json", "./scenes/x.json"};
    for (const char* file : bad) {
        // The first scene is fine and the second is bad, so the message must point at index 1.
        write(dir + "/build.json", std::string(R"({"scenes": [{"name": "Home", "file": "scenes/home.json"},
            {"name": "Away", "file": ")") +
                                       file + "\"}]}");
        BuildList list;
        std::string err;
        EXPECT_FALSE(list.load(dir, err)) << file;
        EXPECT_NE(err.find("build.json: scenes[1]: \"file\" must be a path inside the content folder"),
                  std::string::npos)
            << file << ": " << err;
    }
    // Subfolders are allowed. The scene file itself is not created here, so loading the list must
    // succeed without it.
    write(dir + "/build.json", R"({"scenes": [{"name": "Home", "file": "scenes/deeper/home.json"}]})");
    BuildList list;
    std::string err;
    EXPECT_TRUE(list.load(dir, err)) << err;
}
