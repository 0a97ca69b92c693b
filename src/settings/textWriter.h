#pragma once
// Reveals a mission text word by word at `wordsPerSecond`.
#include <string>
#include <string_view>

#include "platform/object/object.h"
#include "platform/ui/widgets.h"

class textWriter : public zv::Component {
  public:
    zv::Ref<zv::Text> text_mission;
    std::string textShownOnScreen;
    std::string fullText = "The text you want shown on screen with typewriter effect.";
    float wordsPerSecond = 2;
    float timeElapsed = 0;

    void update() override;
    // The first words of `text` that a budget of `wordCount` words buys; the last word only with the whole.
    static std::string GetWords(std::string_view text, float wordCount);
};
