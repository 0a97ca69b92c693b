#include "settings/DialogueTrigger.h"

#include "core/SaveKeys.h"
#include "platform/render/visuals.h"
#include "platform/scene/registry.h"
#include "platform/store/prefs.h"
#include "settings/DialogueManager.h"

std::string_view DialogueTrigger::missionSentence(int level) {
    // Blanks around the full stops and the typographic apostrophe are the texts' own.
    static constexpr std::string_view kTexts[] = {
        "Mark Don has escaped from Police station with 2 Cars, You Need to destroy those 2 cars.",
        "Welcome Officer! Your mission is to destroy the 2 targets. Go ahead, chase them and destroy them. "
        "Use "
        "bullets and missiles to shoot them down.",
        "Welcome Officer! Your mission is to destroy the 3 targets in 120 seconds time only. Go ahead, chase "
        "them "
        "and destroy them. ",
        "Welcome Officer! Your mission is to destroy the 3 targets . ",
        "Welcome Officer! Your mission is to destroy the 4 targets. ",
        "Welcome Officer, your mission is to smash the 5 robber\u2019s cars.",
        "Welcome Officer, smash 6 enemy bikes in only 50 seconds by using bullets and missiles",
        "Welcome Officer, your mission is to hunt down the 4 cars in 120 seconds",
        "Welcome Officer, your mission is to smash the 4 robber\u2019s cars.",
        "Welcome Officer, your mission is to destroy the 6 bikers in 120 seconds.",
        "Welcome Officer, your mission is to destroy the 6 bikers in 120 seconds.",
    };
    if (level < 0 || level >= static_cast<int>(std::size(kTexts))) return {};
    return kTexts[level];
}

void DialogueTrigger::start() {
    currentlevel = zv::Prefs::GetInt(Key::selectedLevel);
    std::string_view text = missionSentence(currentlevel);
    if (!text.empty()) {
        // A dialogue written with fewer sentences still gets its mission, as its last sentence.
        if (dialogue.sentences.size() > kMissionIndex)
            dialogue.sentences[kMissionIndex] = text;
        else
            dialogue.sentences.emplace_back(text);
    }
    if (DialogueTrigger* t = dt.get())
        t->TriggerDialogue();
    else
        TriggerDialogue();
}

void DialogueTrigger::TriggerDialogue() {
    // Opening the box alone left it empty and the first continue ended it: start it with the sentences.
    if (auto* box = zv::findObjectOfType<DialogueManager>()) box->StartDialogue(dialogue);
}

ZV_COMPONENT(DialogueTrigger) {
    ZV_FIELDS(dialogue, dt, currentlevel);
    ZV_HANDLERS(TriggerDialogue);
}
