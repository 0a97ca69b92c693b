#pragma once
// Puts the selected career level's mission into its dialogue's third sentence and opens the scene's box.
#include <string_view>

#include "platform/object/object.h"
#include "settings/Dialogue.h"

class DialogueTrigger : public zv::Component {
  public:
    Dialogue dialogue;
    zv::Ref<DialogueTrigger> dt;  // may be this one; missing means this one
    int currentlevel = 0;

    void start() override;
    void TriggerDialogue();

    // The mission sentence of career levels 0 to 10; empty for any other level.
    static std::string_view missionSentence(int level);
    static constexpr size_t kMissionIndex = 2;
};
