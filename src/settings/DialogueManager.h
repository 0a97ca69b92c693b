#pragma once
// One dialogue box: shows the speaker, types each sentence one character per frame, steps on continue,
// and on the end (or skip) closes and brings up the loading screen 0.3 s later.
#include <deque>
#include <string>

#include "platform/object/object.h"
#include "platform/render/visuals.h"
#include "platform/ui/widgets.h"
#include "settings/Dialogue.h"

class DialogueManager : public zv::Component {
  public:
    zv::Ref<zv::Text> nameText;
    zv::Ref<zv::Text> dialogueText;
    zv::Ref<zv::Object> LoadingScreen;
    zv::Ref<zv::Object> start_button;
    zv::Ref<zv::Object> box;
    zv::Ref<zv::Animator> animator;
    std::deque<std::string> sentences;

    static constexpr float kLoadingDelay = 0.3f;

    void awake() override;
    void update() override;

    void StartDialogue(const Dialogue& dialogue);
    void DisplayNextSentence();
    void btn_skip();
    void EndDialogue();
    void ShowLoadingScreen();

    bool typing() const { return typed_ < sentence_.size(); }
    // Bytes of the UTF-8 code point that starts at `s[i]`, never past the end (a cut sequence ends there).
    static size_t codePointLength(const std::string& s, size_t i);

  private:
    void typeNext();
    std::string sentence_;
    size_t typed_ = 0;  // bytes of sentence_ shown
    uint64_t typedFrame_ = 0;  // the frame that typed last: one character per frame
};
