/*
 * Checks that scene JSON loads as written or fails with a message naming the place, and that the
 * game binary answers good and bad command lines with the right exit code and text. The scene
 * tests load JSON inside this process and look at the resulting objects; the Runner tests start
 * the binary as a child process and see only its exit code and output. Folders made for a test
 * carry the process id in their names, so test processes running side by side do not share them.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "common/fixture.h"
#include "core/QuonFade.h"
#include "platform/object/object.h"
#include "platform/render/visuals.h"
#include "platform/scene/registry.h"
#include "platform/ui/widgets.h"

using namespace zv;

struct BrokenFile {
    const char* what;
    const char* json;
    const char* mustSay;  // part of the error that names the place
};

// The table and a plain TEST_F share this class. The plain test has no parameter, so code run for
// both must not call GetParam().
class SceneFileErrors : public test::EngineFixture, public ::testing::WithParamInterface<BrokenFile> {};

TEST_P(SceneFileErrors, NamesFileObjectAndFieldAndLeavesNothingBehind) {
    const BrokenFile& c = GetParam();
    size_t before = engine->objects().size();
    std::vector<Object*> roots;
    std::string err;
    // The JSON comes from the row, and the path beside it is what the error must name. The content
    // folder is the real one, because rows about prefabs and models need existing content to go
    // wrong against.
    EXPECT_FALSE(loadSceneText(c.json, "scenes/broken.json", ZV_CONTENT_DIR, roots, err)) << c.what;
    EXPECT_NE(err.find("scenes/broken.json"), std::string::npos) << err;
    EXPECT_NE(err.find(c.mustSay), std::string::npos) << c.what << ": " << err;
    EXPECT_TRUE(roots.empty());
    EXPECT_EQ(engine->objects().size(), before) << "a failed load keeps none of its objects";
}

// A row should fail for the reason it names, and some lean on shipped content for that: car_saloon
// has to load for the error to fall on entry [1] of variants, and truck has to exist without a
// Nose child for the override row to reach "no such object". Rows are numbered by position, so
// inserting one renumbers the tests after it.
INSTANTIATE_TEST_SUITE_P(
    Table, SceneFileErrors,
    ::testing::Values(
        BrokenFile{"not JSON", "{\"objects\": [", "not valid JSON"},
        BrokenFile{"top is an array", "[]", "top"},
        BrokenFile{"no objects", "{\"name\": \"x\"}", "\"objects\""},
        BrokenFile{
            "unknown component",
            R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]}]})",
            "'A/B'"},
        BrokenFile{"unknown component named",
                   R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                   "unknown component 'Nope'"},
        BrokenFile{"unknown field",
                   R"({"objects": [{"name": "A", "components": [{"type": "Camera", "fov": 3}]}]})",
                   "field 'fov'"},
        BrokenFile{
            "wrong type",
            R"({"objects": [{"name": "A", "components": [{"type": "Camera", "fieldOfView": "wide"}]}]})",
            "expected a number"},
        BrokenFile{"int with a fraction",
                   R"({"objects": [{"name": "A", "components": [{"type": "Camera", "depth": 1.5}]}]})",
                   "expected an integer"},
        BrokenFile{"short vector", R"({"objects": [{"name": "A", "position": [1, 2]}]})", "field 'position'"},
        BrokenFile{
            "binding to an unknown handler",
            R"({"objects": [{"name": "A", "components": [{"type": "Button", "onClick": [{"target": {"ref": "A"}, "component": "UI_Controller", "method": "fly"}]}]}]})",
            "no handler 'fly'"},
        BrokenFile{
            "one-line binding without a method",
            R"({"objects": [{"name": "A", "components": [{"type": "Button", "onClick": ["@A UI_Controller"]}]}]})",
            "expected a binding \"@Target Component.method [int]\""},
        BrokenFile{
            "one-line binding with a word for its argument",
            R"({"objects": [{"name": "A", "components": [{"type": "Button", "onClick": ["@A AudioSource.Play loud"]}]}]})",
            "one whole number"},
        BrokenFile{
            "dangling binding",
            R"({"objects": [{"name": "A", "components": [{"type": "Button", "onClick": [{"target": {"ref": "Gone"}, "component": "UI_Controller", "method": "btn_pause"}]}]}]})",
            "'Gone' names no object"},
        BrokenFile{
            "reference to nothing",
            R"({"objects": [{"name": "A", "components": [{"type": "QuonFade", "anim": {"ref": "A/Missing"}}]}]})",
            "'A/Missing' names no object"},
        BrokenFile{
            "reference of the wrong kind",
            R"({"objects": [{"name": "A"}, {"name": "B", "components": [{"type": "QuonFade", "anim": {"ref": "A"}}]}]})",
            "no component of the field's type"},
        BrokenFile{
            "unknown clip",
            R"({"objects": [{"name": "A", "components": [{"type": "AudioSource", "clip": "kazoo"}]}]})",
            "unknown audio clip 'kazoo'"},
        BrokenFile{
            "unknown mesh",
            R"({"objects": [{"name": "A", "components": [{"type": "MeshRenderer", "mesh": "teapot"}]}]})",
            "unknown mesh"},
        BrokenFile{"unknown prefab", R"({"objects": [{"prefab": "nothing_like_it"}]})", "unknown prefab"},
        BrokenFile{
            "unknown model",
            R"({"objects": [{"name": "A", "components": [{"type": "MeshRenderer", "model": "teapot"}]}]})",
            "field 'model': unknown model 'teapot' (no models/teapot.json)"},
        BrokenFile{"unknown model among variants",
                   R"({"objects": [{"name": "A", "components": [{"type": "MeshRenderer",
                       "variants": ["car_saloon", "car_teapot"]}]}]})",
                   "[1]: unknown model 'car_teapot'"},
        BrokenFile{
            "a path for a model name",
            R"({"objects": [{"name": "A", "components": [{"type": "Scatter", "models": ["../scenes/x"]}]}]})",
            "expected the name of a model"},
        BrokenFile{
            "a look switch on an undeclared key",
            R"({"objects": [{"name": "A", "components": [{"type": "LookSwitch", "when": ["dusk=1"]}]}]})",
            "'dusk' is no declared int saved key"},
        BrokenFile{"a look switch on a text key",
                   R"({"objects": [{"name": "A", "components": [{"type": "LookSwitch",
                       "when": ["lastgiftdatetime=1"]}]}]})",
                   "'lastgiftdatetime' is no declared int saved key"},
        BrokenFile{
            "a look switch condition without a value",
            R"({"objects": [{"name": "A", "components": [{"type": "LookSwitch", "when": ["night="]}]}]})",
            "expected \"key=number\""},
        BrokenFile{
            "override of a missing child",
            R"({"objects": [{"prefab": "truck", "overrides": {"Nose": {"MeshRenderer": {"color": [1, 0, 0]}}}}]})",
            "no such object"},
        BrokenFile{"unnamed object", R"({"objects": [{"tag": "x"}]})", "needs a name"},
        BrokenFile{"unknown object key", R"({"objects": [{"name": "A", "colour": 3}]})", "field 'colour'"}));

// Counterpart of the failing override row: the same prefab, with an override path that exists
// below its root.
TEST_F(SceneFileErrors, AGoodPrefabInstanceLoads) {
    auto roots = build(R"({"objects": [
        {"prefab": "truck", "name": "Red", "active": true, "position": [3, 0, 0],
         "overrides": {"Body": {"MeshRenderer": {"color": [1, 0, 0, 1]}}}}]})");
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0]->name(), "Red");
    EXPECT_TRUE(roots[0]->activeSelf());
    auto* body = roots[0]->transform().find("Body")->object().getComponent<MeshRenderer>();
    EXPECT_EQ(body->color, (Color{1, 0, 0, 1}));
    // WheelFL is not named in the overrides, so it must still carry the prefab's own model.
    auto* wheel = roots[0]->transform().find("SpinFL/WheelFL")->object().getComponent<MeshRenderer>();
    EXPECT_EQ(wheel->model.name, "wheel_truck");
    ASSERT_NE(wheel->model.data, nullptr) << "the model is read with the prefab";
}

namespace {
// code is -1 if the child did not exit by itself, for example when a signal killed it. out mixes
// standard output and standard error.
struct GameRun {
    int code;
    std::string out;
};
// Blocks until the child ends its output. args reaches the shell unquoted, so "--dt 0" arrives in
// the binary as two arguments.
GameRun runGame(const std::string& args) {
    std::string cmd = std::string(ZV_BINARY) + " " + args + " 2>&1";
    GameRun r{0, {}};
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf;
    // fread returns 0 at the end of the stream, which ends the loop. The buffer has no terminator,
    // so the count n decides how much is appended.
    while (size_t n = fread(buf.data(), 1, buf.size(), p))
        r.out.append(buf.data(), n);
    // pclose waits for the child and returns a wait status, not the exit code: on Linux an exit
    // with 2 comes back as 512, which WEXITSTATUS turns into 2. Closing before the output is read
    // to its end could break the child's pipe while it still writes.
    int st = pclose(p);
    r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}
// Returns an empty folder, such as zv-test-replay-4711 for the name "replay" in process 4711.
// Process ids are reused, so anything an earlier run left under the same name is removed first.
std::string tempDir(const char* name) {
    auto d = std::filesystem::temp_directory_path() /
             ("zv-test-" + std::string(name) + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d.string();
}
}  // namespace

class SceneComposition : public test::EngineFixture {
  protected:
    // A content folder of our own, with the prefabs a case needs.
    std::string content(std::initializer_list<std::pair<const char*, const char*>> prefabs) {
        std::string dir = std::filesystem::temp_directory_path() /
                          ("zv-compose-" + std::to_string(::getpid()) + "-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir + "/prefabs");
        // Each stream is a temporary that closes at the end of its statement, so the file is
        // complete before a loader reads it.
        for (auto [name, json] : prefabs)
            std::ofstream(dir + "/prefabs/" + name + ".json") << json;
        return dir;
    }
};

// The one-line forms say the same as the long ones.
TEST_F(SceneComposition, OneLineReferencesAndBindingsEqualTheLongForms) {
    // Long and Short describe the same wiring in the two notations. In "@Speaker AudioSource.Stop
    // 4" the parts are the target object, the component and method joined by a dot, and an
    // optional integer argument.
    build(R"({"objects": [
        {"name": "Fader", "components": [{"type": "Animator"}]},
        {"name": "Speaker", "components": [{"type": "AudioSource", "clip": "click", "playOnAwake": false}]},
        {"name": "Long", "components": [{"type": "QuonFade", "anim": {"ref": "Fader"}},
            {"type": "Button", "onClick": [{"target": {"ref": "Speaker"}, "component": "AudioSource", "method": "Play"}]}]},
        {"name": "Short", "components": [{"type": "QuonFade", "anim": "@Fader"},
            {"type": "Button", "onClick": ["@Speaker AudioSource.Play"], "onDown": ["@Speaker AudioSource.Stop 4"]}]}]})");
    auto* anim = findByPath("Fader")->getComponent<Animator>();
    EXPECT_EQ(findByPath("Long")->getComponent<QuonFade>()->anim.get(), anim);
    EXPECT_EQ(findByPath("Short")->getComponent<QuonFade>()->anim.get(), anim);
    auto* longB = findByPath("Long")->getComponent<Button>();
    auto* shortB = findByPath("Short")->getComponent<Button>();
    ASSERT_EQ(shortB->onClick.size(), 1u);
    EXPECT_EQ(shortB->onClick[0].target.get(), longB->onClick[0].target.get());
    EXPECT_EQ(shortB->onClick[0].handler, longB->onClick[0].handler);
    EXPECT_EQ(shortB->onDown[0].method, "Stop");
    EXPECT_EQ(shortB->onDown[0].arg, 4);
}

// A panel prefab binds its buttons to the scene's managers with "/"-rooted paths; paths without the
// slash stay inside the prefab.
TEST_F(SceneComposition, ScenePathsInsideAPrefabReachTheScene) {
    // menu nests panel, so the button's binding sits two prefab levels below the scene.
    // "@Panel/Fade" starts at the prefab's own root object, while "@/Speaker" starts at the
    // scene's top level.
    std::string dir =
        content({{"panel", R"({"objects": [{"name": "Panel", "children": [
            {"name": "Go", "components": [{"type": "Button", "onClick": ["@/Speaker AudioSource.Play"]},
                                          {"type": "QuonFade", "anim": "@Panel/Fade"}]},
            {"name": "Fade", "components": [{"type": "Animator"}]}]}]})"},
                 {"menu", R"({"objects": [{"name": "Menu", "children": [{"prefab": "panel"}]}]})"}});
    std::vector<Object*> roots;
    std::string err;
    ASSERT_TRUE(loadSceneText(R"({"objects": [
        {"name": "Speaker", "components": [{"type": "AudioSource", "clip": "click", "playOnAwake": false}]},
        {"name": "Canvas", "children": [{"prefab": "menu"}]}]})",
                              "scenes/composed.json", dir, roots, err))
        << err;
    Object* go = findByPath("Canvas/Menu/Panel/Go");
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->getComponent<Button>()->onClick[0].target.get(), findByPath("Speaker"))
        << "through two prefab levels";
    EXPECT_EQ(go->getComponent<QuonFade>()->anim.get(),
              findByPath("Canvas/Menu/Panel/Fade")->getComponent<Animator>());
    // roots points at objects that destroyEverything() removes, so it is emptied first. The second
    // load then starts without the Speaker of the first scene.
    roots.clear();
    engine->destroyEverything();
    EXPECT_FALSE(loadSceneText(R"({"objects": [{"name": "Canvas", "children": [{"prefab": "panel"}]}]})",
                               "scenes/lonely.json", dir, roots, err));
    EXPECT_NE(err.find("reference to '/Speaker' names no object"), std::string::npos) << err;
    std::filesystem::remove_all(dir);
}

TEST(Runner, BadFlagsExitWithTwoAndSayWhich) {
    // Each pair is the arguments and the text the output must contain. "--scene" comes last on its
    // command line, so no value follows it. 1e-300 is positive as a double yet rounds to 0 as a
    // float; it must be refused just as a plain 0 is.
    const std::pair<const char*, const char*> cases[] = {
        {"--seconds abc", "--seconds"}, {"--dt 0", "--dt"},       {"--bogus", "unknown option '--bogus'"},
        {"--window 10x10", "--window"}, {"--ads maybe", "--ads"}, {"--scene", "needs a value"},
        {"--pref nokey", "--pref"},     {"--dt 1e-300", "--dt"}};
    for (auto [args, says] : cases) {
        GameRun r = runGame(std::string("--headless ") + args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_NE(r.out.find(says), std::string::npos) << args << ": " << r.out;
    }
}

TEST(Runner, BrokenContentAndUnknownScenesExitNonZeroWithTheMessage) {
    std::string dir = tempDir("content");
    std::filesystem::create_directories(dir + "/scenes");
    std::ofstream(dir + "/build.json") << R"({"scenes": [{"name": "Bad", "file": "scenes/bad.json"}]})";
    std::ofstream(dir + "/scenes/bad.json")
        << R"({"objects": [{"name": "Car", "components": [{"type": "playerControler", "speed": "fast"}]}]})";
    GameRun r = runGame("--headless --seconds 1 --content " + dir + " --data-dir " + dir + "/data");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(
        r.out.find(
            "scenes/bad.json: object 'Car' component 'playerControler' field 'speed': expected a number"),
        std::string::npos)
        << r.out;
    // This run passes no --content, so Nowhere is looked up in the default content, not in the
    // folder made above. --data-dir still keeps save data inside the test's folder.
    r = runGame("--headless --seconds 1 --scene Nowhere --data-dir " + dir + "/data");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("unknown scene 'Nowhere'"), std::string::npos) << r.out;
    std::ofstream(dir + "/in.txt") << "0 press accelerate\n1 jump\n";
    r = runGame("--headless --seconds 1 --scene Stage_1 --input " + dir + "/in.txt --data-dir " + dir +
                "/data");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("in.txt:2: unknown action 'jump'"), std::string::npos) << r.out;
}

TEST(Runner, AScriptedRunReplaysExactlyAndItsFinalHashFollowsTheInput) {
    std::string dir = tempDir("replay");
    // The two scripts differ in one number, the tilt at 3.5, so a different final hash for c comes
    // from that input. Runs a and b share a script but not a data folder, which rules the folder
    // out as a cause.
    std::ofstream(dir + "/in.txt")
        << "0 press accelerate\n2 tilt 0.6\n3.5 tilt -0.4\n5 tilt 0\n6 press horn\n7 release horn\n";
    std::ofstream(dir + "/other.txt")
        << "0 press accelerate\n2 tilt 0.6\n3.5 tilt -0.3\n5 tilt 0\n6 press horn\n7 release horn\n";
    // Each run starts with no save data: its folder is removed first, so progress from an earlier
    // run cannot change the result. The 12 seconds go past the last scripted action at 7.
    auto run = [&](const char* name, const char* input) {
        std::filesystem::remove_all(dir + "/" + name);
        return runGame(
            "--headless --hash --seconds 12 --scene Stage_1 --seed 3 --ads flaky --pref selectedMode=2 "
            "--input " +
            dir + "/" + input + " --watch player:playerControler.speed --data-dir " + dir + "/" + name);
    };
    // Takes the last "hash " in the output, skips its 5 characters and returns the 16 after it, as
    // many as a 64-bit value has hex digits. Without a match the result is empty.
    auto hashOf = [](const std::string& out) {
        auto at = out.rfind("hash ");
        return at == std::string::npos ? std::string() : out.substr(at + 5, 16);
    };
    GameRun a = run("a", "in.txt"), b = run("b", "in.txt"), c = run("c", "other.txt");
    EXPECT_EQ(a.code, 0) << a.out;
    EXPECT_GT(a.out.size(), 10000u) << "the speed watch logs every frame's change";
    EXPECT_EQ(a.out, b.out) << "same seed, same input, same run";
    // Must come before the hash comparisons: two outputs without a hash would give two empty
    // strings, which compare equal.
    ASSERT_EQ(hashOf(a.out).size(), 16u) << a.out;
    EXPECT_EQ(hashOf(a.out), hashOf(b.out));
    EXPECT_NE(hashOf(a.out), hashOf(c.out)) << "a tilt of -0.3 instead of -0.4 ends elsewhere";
}
