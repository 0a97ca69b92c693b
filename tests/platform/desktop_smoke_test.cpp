// The window, renderer and UI on the offscreen video driver: a real GL context, no X server.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "common/window_fixture.h"
#include "core/SaveKeys.h"
#include "gameplay/Speedo.h"
#include "gameplay/UI_Controller.h"
#include "platform/desktop/desktop.h"
#include "platform/render/visuals.h"
#include "platform/ui/gui.h"
#include "platform/ui/widgets.h"

using namespace zv;

// A hidden 640x360 window: half the reference size, so the layout has to scale.
class PixelWindow : public test::WindowFixture {
  protected:
    // Draws the current state and copies it into px, w and h without running a game frame. A
    // pointer from at() belongs to the last grab and must not be used after the next one.
    void grab() {
        desktop.render();
        desktop.readPixels(px, w, h);
    }
    // Four bytes a pixel, row after row from the top: in a 640 wide image, pixel (10, 2) starts at
    // byte (2 * 640 + 10) * 4 = 5160. There is no range check, so grab() must have run and x and y
    // must lie inside w and h.
    const uint8_t* at(int x, int y) const { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
    std::vector<uint8_t> px;
    int w = 0, h = 0;
};

// Where the pixels close to a colour lie: their count and centroid.
struct Blob {
    // With a count of 0 the centroid stays at (0, 0) and means nothing, so tests check the count
    // first.
    int count = 0;
    float x = 0, y = 0;
};

class RendererSmoke : public PixelWindow {
  protected:
    // Close means that the differences of the three channels add up to less than 60; alpha is
    // ignored. Against pure red, (230, 20, 10) differs by 55 and counts, while (220, 20, 10)
    // differs by 65 and does not.
    Blob find(uint8_t r, uint8_t g, uint8_t b) const {
        Blob out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = at(x, y);
                if (std::abs(p[0] - r) + std::abs(p[1] - g) + std::abs(p[2] - b) < 60) {
                    ++out.count;
                    out.x += static_cast<float>(x);
                    out.y += static_cast<float>(y);
                }
            }
        if (out.count) out.x /= static_cast<float>(out.count), out.y /= static_cast<float>(out.count);
        return out;
    }
};

TEST_F(RendererSmoke, RightIsRightUpIsUpAndTheFieldOfViewZooms) {
    build(R"({"objects": [
        {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "fieldOfView": 60}]},
        {"name": "Env", "components": [{"type": "Environment", "sky": [0, 0, 0, 1], "fogStart": 500,
                                        "fogEnd": 900}]},
        {"name": "Right", "position": [3, 0, 10], "components": [{"type": "MeshRenderer", "mesh": "box",
                                        "color": [1, 0, 0, 1], "emissive": true}]},
        {"name": "Up", "position": [0, 3, 10], "components": [{"type": "MeshRenderer", "mesh": "sphere",
                                        "color": [0, 0, 1, 1], "emissive": true}]}]})");
    frames(1);
    grab();
    // Emissive colours come out brightened and clamped.
    Blob red = find(255, 0, 0), blue = find(0, 0, 255);
    // Both shapes must really be visible before their centroids say anything about direction.
    ASSERT_GT(red.count, 50);
    ASSERT_GT(blue.count, 50);
    EXPECT_GT(red.x, w * 0.6f) << "+x must be drawn on the right in a left-handed world";
    EXPECT_NEAR(red.y, h / 2.0f, h * 0.05f);
    EXPECT_LT(blue.y, h * 0.4f) << "+y must be drawn above";
    EXPECT_NEAR(blue.x, w / 2.0f, w * 0.05f);

    // No frame runs between this and the grab, so the renderer itself has to read the field. Going
    // from 60 to 30 degrees enlarges by tan 30 / tan 15, about 2.15 each way and 4.6 in area, so
    // asking for twice the pixels leaves ample room.
    findByPath("Cam")->getComponent<Camera>()->fieldOfView = 30;
    grab();
    EXPECT_GT(find(255, 0, 0).count, red.count * 2) << "a narrower field of view read each frame";
}

class DesktopSmoke : public PixelWindow {
  protected:
    void SetUp() override {
        PixelWindow::SetUp();
        // A skip in the base SetUp does not leave this function, and without a window there is
        // nothing to load the scene for.
        if (IsSkipped()) return;
        store->setInt(Key::selectedMode.name, 0);
        store->setInt(Key::selectedLevel.name, 1);
        loadGameScene("Stage_1");
        UI_Controller::GamePaused = false;
    }
    // Runs frames until the pause button shows; the controls appear once the run starts.
    Object* pauseButton() {
        // Looks before it steps, so a button already showing costs no frame. After 600 frames
        // without one the result is null, which callers must check.
        for (int i = 0; i < 600; ++i) {
            Object* b = findByPath("Canvas/Controls/PauseButton");
            if (b && b->activeInHierarchy()) return b;
            frames(1);
        }
        return nullptr;
    }
    // Works in the layout's own coordinates, the ones that buttonAt() and the pointer calls take,
    // so the result can be passed straight to them.
    Vec2 centreOf(Object& o) {
        ScreenRect r = desktop.layout().rectOf(o);
        return {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
    }
};

TEST_F(DesktopSmoke, DrawsTheDrivingSceneWithSkyAboveAndRoadBelow) {
    frames(30);
    grab();
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 360);
    std::set<uint32_t> colours;
    // Samples every 97th pixel, about 2,400 in all. 97 does not divide the width of 640, so the
    // samples shift sideways from row to row instead of reading the same columns. Each colour is
    // packed into 24 bits without its alpha.
    for (size_t i = 0; i + 3 < px.size(); i += 4 * 97)
        colours.insert(px[i] | px[i + 1] << 8 | px[i + 2] << 16);
    EXPECT_GT(colours.size(), 8u) << "a uniform image: nothing was drawn";
    // The sum of the three channels, 0 to 765. The two points compared lie 5 pixels from the top
    // and the bottom edge, in the middle column.
    auto brightness = [&](int x, int y) { return at(x, y)[0] + at(x, y)[1] + at(x, y)[2]; };
    // The sky is light blue, the asphalt in front of the camera is dark.
    EXPECT_GT(brightness(w / 2, 5), brightness(w / 2, h - 5) + 60);
}

TEST_F(DesktopSmoke, ClickingThePauseButtonPausesButAReleaseElsewhereDoesNot) {
    Object* b = pauseButton();
    ASSERT_NE(b, nullptr) << "the controls never appeared";
    UiLayout l = desktop.layout();
    Vec2 c = centreOf(*b);
    // Makes sure that the centre hits this button and that nothing lies over it; otherwise the
    // release test below could pass for the wrong reason.
    ASSERT_EQ(buttonAt(c, l), b->getComponent<Button>());

    desktop.pointer().press(0, c, l);
    EXPECT_TRUE(b->getComponent<Button>()->held());
    // The release lands far from the button: it must end the hold without counting as a click.
    desktop.pointer().release(0, {c.x + 300, c.y + 200}, l);
    frames(1);
    EXPECT_FALSE(UI_Controller::GamePaused) << "a release off the button is no click";
    EXPECT_FALSE(b->getComponent<Button>()->held());

    // The same button with a full click. It shows that the button does work, so the missing pause
    // above was due to where the release landed.
    desktop.pointer().click(c, l);
    frames(1);
    EXPECT_TRUE(UI_Controller::GamePaused);
}

TEST_F(DesktopSmoke, ACanvasWithInputOffIgnoresThePointer) {
    Object* b = pauseButton();
    ASSERT_NE(b, nullptr);
    findByPath("Canvas")->getComponent<Canvas>()->inputEnabled = false;
    // Clicks the same spot that pauses the game in the test above, so only the canvas's switch can
    // make the difference.
    desktop.pointer().click(centreOf(*b), desktop.layout());
    frames(1);
    EXPECT_FALSE(UI_Controller::GamePaused);
}

namespace {
// The code is the child's exit status, or -1 when it did not exit normally, for instance when a
// signal ended it.
struct ProcessRun {
    int code;
    std::string out;
};
// The shell applies env, written as NAME=value pairs, to this one command only. Error output is
// merged into the same pipe so that tests can search it for messages.
ProcessRun runGame(const std::string& env, const std::string& args) {
    std::string cmd = env + " " + std::string(ZV_BINARY) + " " + args + " 2>&1";
    ProcessRun r{0, {}};
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    // Reads until the child closes its output, so pclose() below has little left to wait for and a
    // long output cannot block the child on a full pipe.
    while (size_t n = fread(buf, 1, sizeof buf, p))
        r.out.append(buf, n);
    int st = pclose(p);
    r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}
// Width and height from a PNG's header chunk; zero when it is no PNG.
std::pair<uint32_t, uint32_t> pngSize(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {0, 0};
    unsigned char h[24] = {};
    size_t n = std::fread(h, 1, sizeof h, f);
    std::fclose(f);
    // The length is tested first: be(20) reads up to byte 23, so a shorter file must be turned
    // away before that.
    if (n < 24 || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
    // PNG stores its numbers with the highest byte first: the bytes 0, 0, 3, 32 give 3 * 256 + 32
    // = 800. The width starts at byte 16 and the height at byte 20.
    auto be = [&](int i) {
        return uint32_t(h[i]) << 24 | uint32_t(h[i + 1]) << 16 | uint32_t(h[i + 2]) << 8 | h[i + 3];
    };
    return {be(16), be(20)};
}
}  // namespace

// The window needs a GL context: skipped with the others when this machine has none.
class DesktopProcess : public PixelWindow {};

TEST_F(DesktopProcess, ScreenshotsAreWrittenAndFailuresSayWhatFailed) {
    auto dir = std::filesystem::temp_directory_path() / ("zv-shot-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The child processes keep their data inside the test's own folder, which is removed at the
    // end.
    std::string data = " --data-dir " + (dir / "data").string();
    std::string png = (dir / "stage.png").string();

    ProcessRun ok = runGame("SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null",
                            "--scene Stage_1 --window 800x450 --screenshot " + png + " --frames 5" + data);
    EXPECT_EQ(ok.code, 0) << ok.out;
    // The image has the size asked for with --window, so this checks that option as well as the
    // file.
    EXPECT_EQ(pngSize(png), (std::pair<uint32_t, uint32_t>{800, 450}));

    // Each row must end with exit code 1 and name its cause in the output. The first fails when
    // opening the window; the second gets its window and fails only when writing the image, so its
    // message must hold the path.
    const struct {
        const char *env, *args, *says;
    } failures[] = {
        {"SDL_VIDEODRIVER=dummy", "--scene Stage_1", "cannot open a window"},
        {"SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null",
         "--scene Stage_1 --frames 1 --screenshot /nonexistent/x.png", "/nonexistent/x.png"},
    };
    for (const auto& f : failures) {
        ProcessRun r = runGame(f.env, std::string(f.args) + data);
        EXPECT_EQ(r.code, 1) << f.args << "\n" << r.out;
        EXPECT_NE(r.out.find(f.says), std::string::npos) << r.out;
    }
    std::filesystem::remove_all(dir);
}

// Canvas widgets turned about their pivot, sprites drawn as images and the GUI's turned needle and
// text, read back from the window's pixels (the window is half the reference size).
class DesktopUiPixels : public RendererSmoke {
  protected:
    void SetUp() override {
        RendererSmoke::SetUp();
        if (IsSkipped()) return;
        // Sky and fog are black, so any colour found in the pixels comes from what a test adds.
        build(R"({"objects": [
            {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera"}]},
            {"name": "Env", "components": [{"type": "Environment", "sky": [0, 0, 0, 1], "fog": [0, 0, 0, 1],
                                            "fogStart": 500, "fogEnd": 900}]}]})");
    }
    // Bounding box and centroid, in reference pixels, of the pixels close to a colour.
    struct Box {
        Blob blob;
        // The bounds start inside out, so the first matching pixel sets all four. With no match
        // the width and height stay negative, so tests check the count before they use them.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        float width() const { return x1 - x0; }
        float height() const { return y1 - y0; }
    };
    // Like find(), but it also gives bounds, and it doubles the coordinates because the window is
    // half the reference size: window pixel (320, 180) is reported as (640, 360).
    Box boxOf(uint8_t r, uint8_t g, uint8_t b, int tolerance = 60) const {
        Box out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = at(x, y);
                if (std::abs(p[0] - r) + std::abs(p[1] - g) + std::abs(p[2] - b) >= tolerance) continue;
                float fx = 2.0f * static_cast<float>(x), fy = 2.0f * static_cast<float>(y);
                ++out.blob.count;
                out.blob.x += fx;
                out.blob.y += fy;
                out.x0 = std::min(out.x0, fx), out.x1 = std::max(out.x1, fx);
                out.y0 = std::min(out.y0, fy), out.y1 = std::max(out.y1, fy);
            }
        if (out.blob.count)
            out.blob.x /= static_cast<float>(out.blob.count),
                out.blob.y /= static_cast<float>(out.blob.count);
        return out;
    }
};

struct TurnCase {
    const char* name;
    Vec3 rotation;  // of the pivot the bar hangs from, 100 px above it
    Vec2 centre;  // where the bar is drawn
    bool lying;  // its long side horizontal
};
// GoogleTest finds this by the argument's type and prints the name in its messages instead of the
// struct's raw bytes.
void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << c.name;
}
class DesktopTurnedWidgets : public DesktopUiPixels, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(DesktopTurnedWidgets, TurnAboutTheirPivotWithWhatHangsFromThem) {
    if (IsSkipped()) return;
    const TurnCase& c = GetParam();
    Object* canvas =
        build(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Pivot", "position": [640, 360, 0], "children": [
          {"name": "Bar", "position": [0, -100, 0], "scale": [24, 120, 1],
           "components": [{"type": "Image", "color": [0, 1, 0, 1]}]}]}]}]})")[0];
    // Only the parent is turned. The bar keeps its own local position and rotation, so both its
    // place and its direction on screen have to come through the hierarchy.
    canvas->transform().find("Pivot")->setLocalEulerAngles(c.rotation);
    frames(1);
    grab();
    Box bar = boxOf(0, 255, 0);
    // The bar is 24 x 120 in reference pixels, so 12 x 60 = 720 in the window; 300 leaves room for
    // edges and blending.
    ASSERT_GT(bar.blob.count, 300) << c.name;
    EXPECT_NEAR(bar.blob.x, c.centre.x, 6) << c.name;
    EXPECT_NEAR(bar.blob.y, c.centre.y, 6) << c.name;
    EXPECT_EQ(bar.width() > bar.height(), c.lying) << c.name << ": " << bar.width() << " x " << bar.height();
}

// The bar hangs at (0, -100) from the pivot at (640, 360). A turn of +90 about z takes that offset
// to (100, 0), so the centre is (740, 360); -90 takes it to (-100, 0), and 180 to (0, 100). In the
// last row z -90 gives (-100, 0) and the half turn about y then mirrors x, which ends at (740,
// 360) again.
INSTANTIATE_TEST_SUITE_P(
    Table, DesktopTurnedWidgets,
    ::testing::Values(TurnCase{"upright", {0, 0, 0}, {640, 260}, false},
                      TurnCase{"z +90 turns clockwise, y being down", {0, 0, 90}, {740, 360}, true},
                      TurnCase{"z -90", {0, 0, -90}, {540, 360}, true},
                      TurnCase{"half a turn", {0, 0, 180}, {640, 460}, false},
                      TurnCase{"flipped about y, z -90: seen from behind", {0, 180, -90}, {740, 360}, true}));

TEST_F(DesktopUiPixels, TextTurnsWithItsWidget) {
    if (IsSkipped()) return;
    Object* canvas =
        build(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Label", "position": [640, 360, 0],
         "components": [{"type": "Text", "text": "HHHHHHHHHHHH", "size": 40, "color": [1, 1, 1, 1]}]}]}]})")
            [0];
    frames(1);
    grab();
    Box upright = boxOf(255, 255, 255);
    canvas->transform().find("Label")->setLocalEulerAngles({0, 0, 90});
    // No frame runs in between: the new angle has to show in the very next drawing.
    grab();
    Box turned = boxOf(255, 255, 255);
    ASSERT_GT(upright.blob.count, 200);
    // Twelve letters in one line are far wider than high; after a quarter turn the same ratio must
    // hold the other way round.
    EXPECT_GT(upright.width(), upright.height() * 3);
    EXPECT_GT(turned.height(), turned.width() * 3);
    EXPECT_NEAR(turned.blob.x, 640, 8);
    EXPECT_NEAR(turned.blob.y, 360, 8) << "turned about its own centre";
}

TEST_F(DesktopUiPixels, SpritesDrawAsImagesCutByTheirFillAndUnknownOnesAsTheirColour) {
    if (IsSkipped()) return;
    build(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Heart", "position": [300, 360, 0], "scale": [200, 200, 1],
         "components": [{"type": "Image", "sprite": "heart"}]},
        {"name": "Coin", "position": [640, 360, 0], "scale": [200, 200, 1],
         "components": [{"type": "Image", "sprite": "coin", "fillAmount": 0.5}]},
        {"name": "Plain", "position": [980, 360, 0], "scale": [200, 200, 1],
         "components": [{"type": "Image", "sprite": "nope", "color": [0, 0, 1, 1]}]}]}]})");
    frames(1);
    grab();
    // Takes reference coordinates and halves them for the window: (300, 380) reads pixel (150,
    // 190).
    auto px = [&](float rx, float ry) { return at(static_cast<int>(rx / 2), static_cast<int>(ry / 2)); };
    const uint8_t* heart = px(300, 380);
    EXPECT_GT(heart[0], 200);
    EXPECT_LT(heart[1], 80) << "the heart's own red: the image's white tint keeps it";
    // The heart's rect runs from (200, 260) to (400, 460), so this point is inside the rect, 10 in
    // from its corner, but outside the drawn shape.
    const uint8_t* corner = px(210, 270);
    EXPECT_LT(corner[0] + corner[1] + corner[2], 30) << "outside the heart the sprite is clear";
    // The coin spans x 540 to 740, and a fill of 0.5 cuts it at 640: 600 is in the part kept and
    // 690 in the part removed.
    const uint8_t* coinLeft = px(600, 360);
    EXPECT_GT(coinLeft[0], 200);
    EXPECT_GT(coinLeft[1], 120);
    const uint8_t* coinRight = px(690, 360);
    EXPECT_LT(coinRight[0] + coinRight[1] + coinRight[2], 30) << "filled to half: the right half is cut";
    // This point is 15 in from the corner of the rect at (880, 260). A round or shaped image would
    // leave it empty, a plain rect fills it.
    const uint8_t* plain = px(895, 275);
    EXPECT_GT(plain[2], 230) << "an unknown sprite is a rect of its colour, corners too";
}

// Draws a label turned a quarter clockwise about its start.
class TurnedLabel : public Component {
  public:
    void onGUI() override {
        // Saves the GUI state so that the rotation ends with this label and does not turn whatever
        // is drawn after it.
        Gui::pushState();
        Gui::rotateAroundPivot(90, {640, 360});
        Gui::label({640, 360, 300, 20}, "HHHHHHHHHHHHHHHH");
        Gui::popState();
    }
};

TEST_F(DesktopUiPixels, TheGuiDialTurnsItsNeedleSpriteAndItsTextTurns) {
    if (IsSkipped()) return;
    // The checks below take the dial's centre to be (640, 360), which is 80 right of and 80 below
    // dialPos. The needle sweeps from -90 at rest to 90 at top speed, half a turn from straight up
    // to straight down.
    Object* o = build(R"({"objects": [{"name": "Dash", "components": [
        {"type": "Speedo", "dialTex": "dial", "needleTex": "needle", "dialPos": [560, 280], "topSpeed": 100,
         "stopAngle": -90, "topSpeedAngle": 90}]}]})")[0];
    auto* dial = o->getComponent<Speedo>();
    const uint8_t needle[3] = {245, 56, 41};
    frames(1);
    grab();
    Box rest = boxOf(needle[0], needle[1], needle[2]);
    // Without the clamp the angle would be -90 + 2.5 * 180 = 360, which points sideways, and the
    // needle's centroid would not lie below the centre.
    dial->speed = 250;  // past the top: clamped
    frames(1);
    grab();
    Box top = boxOf(needle[0], needle[1], needle[2]);
    ASSERT_GT(rest.blob.count, 30);
    ASSERT_GT(top.blob.count, 30);
    EXPECT_NEAR(rest.blob.x, 640, 6);
    EXPECT_LT(rest.blob.y, 340) << "at rest it points up from the dial's centre";
    EXPECT_NEAR(top.blob.x, 640, 6);
    EXPECT_GT(top.blob.y, 380) << "at top speed it points down";

    // The dial is switched off so that none of its light pixels are counted as text.
    o->setActive(false);
    Object::create("Label")->addComponent<TurnedLabel>();
    frames(1);
    grab();
    Box text = boxOf(255, 255, 255);
    ASSERT_GT(text.blob.count, 50);
    EXPECT_GT(text.height(), text.width() * 3) << text.width() << " x " << text.height();
    // The label starts at the pivot, y 360. Turned the wrong way it would run upwards and begin
    // well above 350.
    EXPECT_GT(text.y0, 350) << "it runs down from its turned start";
}

// The software GL driver gets one rasteriser thread per core this process may run on, unless the
// player set a number. In a child process: it pins itself to one core and changes its environment.
TEST(DesktopRasteriserThreads, OnePerCoreWeMayUseUnlessTheyAreSet) {
    // The cast gives both list entries the same type; a bare nullptr beside a string would not
    // compile here.
    for (const char* preset : {static_cast<const char*>(nullptr), "3"}) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // The child reports only through its exit code: 0 for the expected value, 1 for another
        // one, 2 when it could not pin itself, 3 when no window opened. It leaves with _exit(), so
        // it neither returns into the test runner nor runs the parent's exit handlers.
        if (pid == 0) {
            cpu_set_t one;
            CPU_ZERO(&one);
            // The core it is running on now is certainly one it may use.
            CPU_SET(sched_getcpu(), &one);
            if (sched_setaffinity(0, sizeof one, &one) != 0) _exit(2);
            // The variable is set or cleared before the window opens, so an inherited value cannot
            // decide the result.
            if (preset)
                setenv("LP_NUM_THREADS", preset, 1);
            else
                unsetenv("LP_NUM_THREADS");
            Desktop d;
            std::string err;
            WindowOptions o;
            o.hidden = true;
            if (!d.open(o, err)) _exit(3);
            const char* v = getenv("LP_NUM_THREADS");
            // Pinned to one core, the expected value is "1"; with the preset, "3" must still be
            // there after opening.
            _exit(v && std::string(v) == (preset ? preset : "1") ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        // Only a missing window is a reason to skip. The other non-zero codes, including a failure
        // to pin, fail the check below.
        if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "no GL context";
        EXPECT_EQ(WEXITSTATUS(status), 0) << (preset ? "a number set stays" : "one core: one thread");
    }
}
