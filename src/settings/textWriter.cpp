/*
 * Adds up elapsed time and shows as many words of the text as that time has earned.
 */
#include "settings/textWriter.h"

#include "platform/loop/time.h"
#include "platform/scene/registry.h"

void textWriter::update() {
    timeElapsed += zv::Time::deltaTime();
    textShownOnScreen = GetWords(fullText, timeElapsed * wordsPerSecond);
    if (text_mission) text_mission->text = textShownOnScreen;
}

// Each space costs one word, and the text is cut where the budget runs out. "Go to town" with 2
// gives "Go to"; 0 gives nothing.
std::string textWriter::GetWords(std::string_view text, float wordCount) {
    float w = wordCount;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') w -= 1;
        if (w <= 0) return std::string(text.substr(0, i));
    }
    return std::string(text);
}

ZV_COMPONENT(textWriter) {
    ZV_FIELDS(text_mission, textShownOnScreen, fullText, wordsPerSecond, timeElapsed);
}
