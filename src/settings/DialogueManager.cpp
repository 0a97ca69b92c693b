/*
 * Plays a queue of sentences into a label. StartDialogue fills the queue, DisplayNextSentence
 * takes the front one and types its first character, and update adds one more on later frames
 * until typing() turns false. An empty queue or a skip leads to EndDialogue, which stops the
 * typing, hides the box and schedules ShowLoadingScreen.
 */
#include "settings/DialogueManager.h"

#include "platform/loop/time.h"
#include "platform/scene/registry.h"

void DialogueManager::awake() {
    // Created empty before any trigger's start can fill it.
    sentences.clear();
}

void DialogueManager::StartDialogue(const Dialogue& dialogue) {
    if (animator) animator->setBool("IsOpen", true);
    if (nameText) nameText->text = dialogue.name;
    // assign replaces what an earlier dialogue left in the queue.
    sentences.assign(dialogue.sentences.begin(), dialogue.sentences.end());
    DisplayNextSentence();
}

void DialogueManager::DisplayNextSentence() {
    if (sentences.empty()) {
        EndDialogue();
        return;
    }
    // The sentence still typing is dropped where it got to; the new one starts from a cleared label.
    sentence_ = std::move(sentences.front());
    sentences.pop_front();
    typed_ = 0;
    if (dialogueText) dialogueText->text.clear();
    typeNext();
}

void DialogueManager::update() {
    // The frame check holds back a second character when the sentence began earlier in this same
    // frame.
    if (typing() && zv::Time::frameCount() != typedFrame_) typeNext();
}

size_t DialogueManager::codePointLength(const std::string& s, size_t i) {
    // The lead byte gives the length: 0xE2 >> 4 is 0xE, so 3 bytes. A stray continuation byte
    // counts as 1, so typing still moves on.
    auto lead = static_cast<unsigned char>(s[i]);
    size_t n = lead < 0x80           ? 1
               : (lead >> 5) == 0x6  ? 2
               : (lead >> 4) == 0xE  ? 3
               : (lead >> 3) == 0x1E ? 4
                                     : 1;
    return std::min(n, s.size() - i);
}

void DialogueManager::typeNext() {
    if (!typing()) return;
    size_t n = codePointLength(sentence_, typed_);
    if (dialogueText) dialogueText->text.append(sentence_, typed_, n);
    typed_ += n;
    typedFrame_ = zv::Time::frameCount();
}

void DialogueManager::btn_skip() {
    EndDialogue();
}

void DialogueManager::EndDialogue() {
    // Emptying the sentence makes typing() false, so update adds nothing more.
    sentence_.clear();
    typed_ = 0;
    zv::setActive(start_button, false);
    zv::setActive(box, false);
    // The call goes by name, so renaming the method means changing this string too.
    invoke("ShowLoadingScreen", kLoadingDelay);
    if (animator) animator->setBool("IsOpen", false);
}

void DialogueManager::ShowLoadingScreen() {
    zv::setActive(LoadingScreen, true);
}

ZV_COMPONENT(DialogueManager) {
    ZV_FIELDS(nameText, dialogueText, LoadingScreen, start_button, box, animator);
    ZV_HANDLERS(StartDialogue, DisplayNextSentence, btn_skip, EndDialogue, ShowLoadingScreen);
}
