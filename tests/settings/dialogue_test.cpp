// The story dialogue: the typed sentences of a box, the mission sentence a trigger puts in, the intro's
// mission-box sequence, the word-by-word reveal, and the whole mission briefing of a career stage.
#include <gtest/gtest.h>

#include <string>

#include "common/fixture.h"
#include "core/SaveKeys.h"
#include "platform/render/visuals.h"
#include "platform/store/prefs.h"
#include "platform/ui/widgets.h"
#include "settings/DialogueManager.h"
#include "settings/DialogueTrigger.h"
#include "settings/MyPlayer2.h"
#include "settings/textWriter.h"

using namespace zv;

namespace {
// The smallest scene with every part of the dialogue. Owner's trigger holds the record, Box types
// it, and Continue and Skip call the manager. Start also names a field after the method, which is
// passed to StartDialogue as its argument. Loading begins hidden so that its appearance can be
// timed.
const char* kBox = R"({"objects": [
  {"name": "Box", "components": [
     {"type": "DialogueManager", "nameText": "@Box/Name", "dialogueText": "@Box/Sentence",
      "LoadingScreen": "@Loading", "start_button": "@Start", "box": "@Box/Panel", "animator": "@Box"},
     {"type": "Animator"}],
   "children": [
     {"name": "Name", "components": [{"type": "Text"}]},
     {"name": "Sentence", "components": [{"type": "Text"}]},
     {"name": "Panel"},
     {"name": "Continue", "components": [{"type": "Button", "onClick": ["@Box DialogueManager.DisplayNextSentence"]}]},
     {"name": "Skip", "components": [{"type": "Button", "onClick": ["@Box DialogueManager.btn_skip"]}]}]},
  {"name": "Owner", "components": [{"type": "DialogueTrigger", "dt": "@Owner", "dialogue":
     {"name": "Chief", "sentences": ["Hi", "Go", "Orders"]}}]},
  {"name": "Start", "components": [{"type": "Button",
     "onClick": ["@Box DialogueManager.StartDialogue @Owner DialogueTrigger.dialogue"]}]},
  {"name": "Loading", "active": false}]})";
}  // namespace

class DialogueBox : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Stored before the scene is built, because the trigger reads the level when it starts.
        Prefs::SetInt(Key::selectedLevel, 99);  // no mission: the trigger's dialogue stays as written
        build(kBox);
        box = findObjectOfType<DialogueManager>();
    }
    std::string shown() { return findByPath("Box/Sentence")->getComponent<Text>()->text; }
    // No frame runs here, so two presses in a row fall into the same frame.
    void press(const char* path) { findByPath(path)->getComponent<Button>()->click(); }
    DialogueManager* box = nullptr;
};

// Opening a sentence already shows its first character, and each later frame adds one. That is why
// "H" stands after the first frame and "G" right after the press, without a frame between.
TEST_F(DialogueBox, TheTriggerStartsItWithItsSentencesOneCharacterAFrame) {
    frames(1);  // the trigger's start opens the box with the first sentence
    EXPECT_TRUE(findByPath("Box")->getComponent<Animator>()->getBool("IsOpen"));
    EXPECT_EQ(findByPath("Box/Name")->getComponent<Text>()->text, "Chief");
    EXPECT_EQ(shown(), "H");
    frames(1);
    EXPECT_EQ(shown(), "Hi");
    frames(3);
    EXPECT_EQ(shown(), "Hi") << "typed out, it waits for continue";
    press("Box/Continue");
    EXPECT_EQ(shown(), "G");
}

// The first press drops the rest of "Hi" and begins "Go"; the second replaces that at once with
// "Orders". Its first letter is there immediately, and five frames bring the other five.
TEST_F(DialogueBox, ContinueWhileTypingDropsTheRestAndTwoInOneFrameConsumeTwo) {
    frames(1);
    press("Box/Continue");
    press("Box/Continue");
    EXPECT_EQ(shown(), "O") << "\"Go\" was never seen";
    frames(5);
    EXPECT_EQ(shown(), "Orders");
    press("Box/Continue");
    EXPECT_FALSE(findByPath("Box/Panel")->activeSelf());
}

// Reaching the end and skipping in the first sentence end the same way: box and start button hidden,
// the flag down, and the loading screen 0.3 s later, not before.
class DialogueEnding : public DialogueBox, public ::testing::WithParamInterface<int> {};

// Parameter 0 leaves by Skip in the first sentence, and parameter 1 goes through to the end. Both
// must pass the same checks.
TEST_P(DialogueEnding, ClosesAndBringsUpTheLoadingScreenAfterAThirdOfASecond) {
    frames(1);
    if (GetParam() == 0) {
        press("Box/Skip");
    } else {
        // Two presses bring up "Go" and "Orders"; the third finds no sentence left and ends the
        // dialogue.
        for (int i = 0; i < 3; ++i)
            press("Box/Continue");
    }
    EXPECT_FALSE(findByPath("Box/Panel")->activeSelf());
    EXPECT_FALSE(findByPath("Start")->activeSelf());
    EXPECT_FALSE(findByPath("Box")->getComponent<Animator>()->getBool("IsOpen"));
    frames(17);  // 0.283 s
    EXPECT_FALSE(findByPath("Loading")->activeSelf());
    // Makes 19 frames, or 0.317 s, just past the delay of 0.3 s.
    frames(2);
    EXPECT_TRUE(findByPath("Loading")->activeSelf());
}
INSTANTIATE_TEST_SUITE_P(SkipOrEnd, DialogueEnding, ::testing::Values(0, 1));

// Starting an empty record replaces the dialogue already running and goes straight to the ending,
// including the delayed loading screen. Twenty frames are 0.333 s.
TEST_F(DialogueBox, NoSentencesEndsAtOnce) {
    frames(1);
    box->StartDialogue(Dialogue{"Nobody", {}});
    EXPECT_FALSE(findByPath("Box/Panel")->activeSelf());
    frames(20);
    EXPECT_TRUE(findByPath("Loading")->activeSelf());
}

TEST_F(DialogueBox, TypesByCodePointNeverSplittingOne) {
    frames(1);
    const std::string s = "r\u2019s\xC3\xA9";  // "r’sé": 1 + 3 + 1 + 2 bytes
    box->StartDialogue(Dialogue{"X", {s}});
    std::vector<std::string> seen{shown()};
    // The first of the four characters is shown by StartDialogue itself. Three frames type the
    // others, and the fourth checks that the full text then stays as it is.
    for (int i = 0; i < 4; ++i) {
        frames(1);
        seen.push_back(shown());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"r", "r\u2019", "r\u2019s", s, s}));
    // A sequence cut short by the end of the text is typed as far as it goes, never read past.
    EXPECT_EQ(DialogueManager::codePointLength("\xE2\x80", 0), 2u);
}

TEST_F(DialogueBox, TheStartButtonRestartsFromTheOwnersRecordAsItIsNow) {
    frames(3);
    press("Box/Continue");
    // Edited after the scene was loaded. The button has to read the field at the moment of the
    // press, because a copy made at loading would still begin with "Hi".
    findByPath("Owner")->getComponent<DialogueTrigger>()->dialogue.sentences[0] = "Again";
    press("Start");
    EXPECT_EQ(shown(), "A");
    // "Again" has left the queue for the box, so "Go" and "Orders" remain.
    EXPECT_EQ(box->sentences.size(), 2u);
}

// Mistakes in a handler are caught when the scene is loaded, not when the button is pressed. The
// first file names no field at all; the second names currentlevel, which is a number and not a
// dialogue.
TEST_F(DialogueBox, ARecordHandlerWithoutItsFieldIsABadFile) {
    std::vector<Object*> roots;
    std::string err;
    EXPECT_FALSE(loadSceneText(R"({"objects": [{"name": "B", "components": [{"type": "DialogueManager"},
        {"type": "Button", "onClick": ["@B DialogueManager.StartDialogue"]}]}]})",
                               "bad.json", ZV_CONTENT_DIR, roots, err));
    EXPECT_NE(err.find("takes a record"), std::string::npos) << err;
    EXPECT_FALSE(loadSceneText(R"({"objects": [{"name": "B", "components": [{"type": "DialogueManager"},
        {"type": "DialogueTrigger"},
        {"type": "Button", "onClick": ["@B DialogueManager.StartDialogue @B DialogueTrigger.currentlevel"]}]}]})",
                               "bad.json", ZV_CONTENT_DIR, roots, err));
    EXPECT_NE(err.find("not of the type"), std::string::npos) << err;
}

// The stored level, the trigger's sentences before its start, and the same list afterwards.
struct MissionCase {
    int level;
    std::vector<std::string> written;
    std::vector<std::string> expected;
};

class MissionSentence : public test::EngineFixture, public ::testing::WithParamInterface<MissionCase> {};

TEST_P(MissionSentence, GoesIntoTheThirdSentenceAndTheBoxShowsTheDialogue) {
    const MissionCase& c = GetParam();
    Prefs::SetInt(Key::selectedLevel, c.level);
    build(kBox);
    auto* trigger = findByPath("Owner")->getComponent<DialogueTrigger>();
    // Swapped in before the first frame, because the trigger puts in the mission and opens the box
    // when it starts.
    trigger->dialogue.sentences = c.written;
    frames(1);
    EXPECT_EQ(trigger->currentlevel, c.level);
    EXPECT_EQ(trigger->dialogue.sentences, c.expected);
    EXPECT_TRUE(findByPath("Box")->getComponent<Animator>()->getBool("IsOpen"));
    auto* box = findObjectOfType<DialogueManager>();
    // The first sentence has already been taken from the queue into the box, so one is added back
    // for the comparison.
    EXPECT_EQ(box->sentences.size() + 1, c.expected.size())
        << "the box holds the sentences, not an empty queue";
}

const std::string kHunt = "Welcome Officer, your mission is to hunt down the 4 cars in 120 seconds";
// The mission replaces the sentence at index 2 and leaves a fourth one alone. If the list is
// shorter, it is added at the end without filling the gap: {"a"} becomes "a" and the mission.
// Levels 11 and -1 have no mission and change nothing.
INSTANTIATE_TEST_SUITE_P(
    Levels, MissionSentence,
    ::testing::Values(
        MissionCase{7, {"a", "b", "c", "d"}, {"a", "b", kHunt, "d"}},
        MissionCase{11, {"a", "b", "c"}, {"a", "b", "c"}}, MissionCase{-1, {"a", "b", "c"}, {"a", "b", "c"}},
        MissionCase{7, {"a"}, {"a", kHunt}},
        MissionCase{
            3, {"a", "b", "c"}, {"a", "b", "Welcome Officer! Your mission is to destroy the 3 targets . "}},
        MissionCase{8,
                    {"a", "b", "c"},
                    {"a", "b", "Welcome Officer, your mission is to smash the 4 robber\u2019s cars."}},
        MissionCase{10,
                    {"a", "b", "c"},
                    {"a", "b", "Welcome Officer, your mission is to destroy the 6 bikers in 120 seconds."}}));

class MissionBoxSequence : public test::EngineFixture {};

// Counted from the first call, the fade flag goes up at frame 300 (5 s), down at 330 and the box
// appears at 342. Each call runs this whole sequence for itself.
TEST_F(MissionBoxSequence, FadesAfterFiveSecondsThenShowsTheBoxAndCallsDoNotCancel) {
    build(R"({"objects": [{"prefab": "fader", "name": "Fader"}, {"name": "Mission", "active": false},
        {"name": "Intro", "components": [{"type": "MyPlayer2", "Mission": "@Mission", "af": "@Fader"}]}]})");
    auto* intro = findObjectOfType<MyPlayer2>();
    auto* fade = findByPath("Fader")->getComponent<Animator>();
    frames(1);
    intro->CallDialogueBox();
    frames(60);
    intro->CallDialogueBox();  // a second call a second later runs its own sequence
    // Each holds the first frame at which its event was seen, so the second call's fade, 60 frames
    // later, does not overwrite them.
    int fadedIn = -1, fadedOut = -1, shown = -1;
    for (int f = 61; f <= 500; ++f) {
        frames(1);
        if (fadedIn < 0 && fade->getBool("FadeOut")) fadedIn = f;
        if (fadedIn > 0 && fadedOut < 0 && !fade->getBool("FadeOut")) fadedOut = f;
        if (shown < 0 && findByPath("Mission")->activeSelf()) shown = f;
        // Hides the first call's box again just before the second one is due at 342 + 60 = 402. If
        // the box is back at the end, the second sequence did run.
        if (f == 400) findByPath("Mission")->setActive(false);
    }
    EXPECT_EQ(fadedIn, 300);
    EXPECT_EQ(fadedOut, 330);
    EXPECT_EQ(shown, 342);
    EXPECT_TRUE(findByPath("Mission")->activeSelf()) << "the second call's box, a second later";
}

// The number of words is the budget rounded up: 1 buys one word, 1.5 two and 2.5 all three. Zero
// or less buys nothing, and a single word comes whole for 0.01.
TEST(textWriterWords, ABudgetBuysWholeWordsAndTheLastOnlyWithTheWholeText) {
    struct Case {
        const char* text;
        float w;
        const char* shown;
    } cases[] = {{"one two three", 0, ""},           {"one two three", -1, ""},
                 {"one two three", 0.5f, "one"},     {"one two three", 1, "one"},
                 {"one two three", 1.5f, "one two"}, {"one two three", 2.5f, "one two three"},
                 {"whole", 0.01f, "whole"},          {"", 3, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(textWriter::GetWords(c.text, c.w), c.shown) << c.text << " / " << c.w;
}

class textWriterReveal : public test::EngineFixture {};

TEST_F(textWriterReveal, TwoWordsASecond) {
    build(R"({"objects": [{"name": "T", "components": [{"type": "Text"},
        {"type": "textWriter", "text_mission": "@T", "fullText": "Chase them now"}]}]})");
    auto* label = findByPath("T")->getComponent<Text>();
    // At two words a second, 0.25 s makes a budget of 0.5, which shows one word. After 0.75 s it
    // is 1.5, which shows two.
    frames(15, 1.0 / 60.0);  // 0.25 s
    EXPECT_EQ(label->text, "Chase");
    frames(30, 1.0 / 60.0);  // 0.75 s
    EXPECT_EQ(label->text, "Chase them");
}

// A career stage as a player meets it: the intro dips to black, the box slides up with the level's
// mission typed out, continue steps through it, and the short loading screen hands the run over.
class StageBriefing : public test::EngineFixture {};

TEST_F(StageBriefing, CareerLevelShowsTheMissionAndContinueHandsTheRunOver) {
    Prefs::SetInt(Key::selectedMode, 0);
    Prefs::SetInt(Key::selectedLevel, 7);
    loadGameScene("Stage_1");
    Object* missionBox = findByPath("Canvas/Mission/MissionBox");
    ASSERT_NE(missionBox, nullptr);
    // The intro needs about 5.7 s until the box appears, so 6 s are enough to find it open.
    frames(6 * 60);
    ASSERT_TRUE(missionBox->activeSelf());
    auto* sentence = findByPath("Canvas/Mission/MissionBox/Box/Sentence")->getComponent<Text>();
    auto next = [&] {
        findByPath("Canvas/Mission/MissionBox/Box/Continue")->getComponent<Button>()->press();
    };
    // Two steps lead past the opening sentences to the third, where the trigger has put the
    // mission. Its 71 characters take 71 frames to type, well within the 200 that follow.
    next();
    next();
    frames(200);
    EXPECT_EQ(sentence->text, kHunt);
    next();
    EXPECT_FALSE(findByPath("Canvas/Mission/MissionBox/Box")->activeSelf());
    // Half a second, to get past the 0.3 s between the end of the dialogue and the loading screen.
    frames(30);
    EXPECT_TRUE(findByPath("Canvas/Mission/MissionLoading/Label")->activeInHierarchy());
    frames(90);
    EXPECT_FALSE(findByPath("Canvas/Mission/MissionLoading/Label")->activeInHierarchy());
}

TEST_F(StageBriefing, OtherModesHaveNoBriefing) {
    Prefs::SetInt(Key::selectedMode, 1);
    loadGameScene("Stage_1");
    // Well beyond the 6 s by which a career stage shows its box, so a hidden box means that none
    // is coming and not that it is late.
    frames(8 * 60);
    EXPECT_FALSE(findByPath("Canvas/Mission/MissionBox")->activeSelf());
}
