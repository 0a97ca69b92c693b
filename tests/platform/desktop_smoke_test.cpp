// The window, renderer and UI on the offscreen video driver: a real GL context, no X server.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "common/fixture.h"
#include "core/SaveKeys.h"
#include "gameplay/UI_Controller.h"
#include "platform/desktop/desktop.h"
#include "platform/render/visuals.h"
#include "platform/ui/widgets.h"

using namespace zv;

// A hidden 640x360 window: half the reference size, so the layout has to scale.
class WindowFixture : public test::EngineFixture {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        EngineFixture::SetUp();
        WindowOptions o;
        o.width = 640;
        o.height = 360;
        o.hidden = true;
        o.vsync = false;
        std::string err;
        if (!desktop.open(o, err)) GTEST_SKIP() << "no GL context: " << err;
    }
    void TearDown() override {
        desktop.close();
        EngineFixture::TearDown();
    }
    void grab() {
        desktop.render();
        desktop.readPixels(px, w, h);
    }
    const uint8_t* at(int x, int y) const { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
    Desktop desktop;
    std::vector<uint8_t> px;
    int w = 0, h = 0;
};

// Where the pixels close to a colour lie: their count and centroid.
struct Blob {
    int count = 0;
    float x = 0, y = 0;
};

class RendererSmoke : public WindowFixture {
  protected:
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
    ASSERT_GT(red.count, 50);
    ASSERT_GT(blue.count, 50);
    EXPECT_GT(red.x, w * 0.6f) << "+x must be drawn on the right in a left-handed world";
    EXPECT_NEAR(red.y, h / 2.0f, h * 0.05f);
    EXPECT_LT(blue.y, h * 0.4f) << "+y must be drawn above";
    EXPECT_NEAR(blue.x, w / 2.0f, w * 0.05f);

    findByPath("Cam")->getComponent<Camera>()->fieldOfView = 30;
    grab();
    EXPECT_GT(find(255, 0, 0).count, red.count * 2) << "a narrower field of view read each frame";
}

class DesktopSmoke : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        if (IsSkipped()) return;
        store->setInt(Key::selectedMode.name, 0);
        store->setInt(Key::selectedLevel.name, 1);
        loadGameScene("Stage_1");
        UI_Controller::GamePaused = false;
    }
    // Runs frames until the pause button shows; the controls appear once the run starts.
    Object* pauseButton() {
        for (int i = 0; i < 600; ++i) {
            Object* b = findByPath("Canvas/Controls/PauseButton");
            if (b && b->activeInHierarchy()) return b;
            frames(1);
        }
        return nullptr;
    }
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
    for (size_t i = 0; i + 3 < px.size(); i += 4 * 97)
        colours.insert(px[i] | px[i + 1] << 8 | px[i + 2] << 16);
    EXPECT_GT(colours.size(), 8u) << "a uniform image: nothing was drawn";
    auto brightness = [&](int x, int y) { return at(x, y)[0] + at(x, y)[1] + at(x, y)[2]; };
    // The sky is light blue, the asphalt in front of the camera is dark.
    EXPECT_GT(brightness(w / 2, 5), brightness(w / 2, h - 5) + 60);
}

TEST_F(DesktopSmoke, ClickingThePauseButtonPausesButAReleaseElsewhereDoesNot) {
    Object* b = pauseButton();
    ASSERT_NE(b, nullptr) << "the controls never appeared";
    UiLayout l = desktop.layout();
    Vec2 c = centreOf(*b);
    ASSERT_EQ(buttonAt(c, l), b->getComponent<Button>());

    desktop.pointer().press(0, c, l);
    EXPECT_TRUE(b->getComponent<Button>()->held());
    desktop.pointer().release(0, {c.x + 300, c.y + 200}, l);
    frames(1);
    EXPECT_FALSE(UI_Controller::GamePaused) << "a release off the button is no click";
    EXPECT_FALSE(b->getComponent<Button>()->held());

    desktop.pointer().click(c, l);
    frames(1);
    EXPECT_TRUE(UI_Controller::GamePaused);
}

TEST_F(DesktopSmoke, ACanvasWithInputOffIgnoresThePointer) {
    Object* b = pauseButton();
    ASSERT_NE(b, nullptr);
    findByPath("Canvas")->getComponent<Canvas>()->inputEnabled = false;
    desktop.pointer().click(centreOf(*b), desktop.layout());
    frames(1);
    EXPECT_FALSE(UI_Controller::GamePaused);
}

namespace {
struct ProcessRun {
    int code;
    std::string out;
};
ProcessRun runGame(const std::string& env, const std::string& args) {
    std::string cmd = env + " " + std::string(ZV_BINARY) + " " + args + " 2>&1";
    ProcessRun r{0, {}};
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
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
    if (n < 24 || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
    auto be = [&](int i) {
        return uint32_t(h[i]) << 24 | uint32_t(h[i + 1]) << 16 | uint32_t(h[i + 2]) << 8 | h[i + 3];
    };
    return {be(16), be(20)};
}
}  // namespace

// The window needs a GL context: skipped with the others when this machine has none.
class DesktopProcess : public WindowFixture {};

TEST_F(DesktopProcess, ScreenshotsAreWrittenAndFailuresSayWhatFailed) {
    auto dir = std::filesystem::temp_directory_path() / ("zv-shot-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string data = " --data-dir " + (dir / "data").string();
    std::string png = (dir / "stage.png").string();

    ProcessRun ok = runGame("SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null",
                            "--scene Stage_1 --window 800x450 --screenshot " + png + " --frames 5" + data);
    EXPECT_EQ(ok.code, 0) << ok.out;
    EXPECT_EQ(pngSize(png), (std::pair<uint32_t, uint32_t>{800, 450}));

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
