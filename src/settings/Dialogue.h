#pragma once
// A speaker and the sentences they say, edited in scene data and owned by whoever starts the dialogue.
#include <string>
#include <tuple>
#include <vector>

#include "platform/scene/codecs.h"

struct Dialogue {
    std::string name;
    std::vector<std::string> sentences;

    static auto recordFields() {
        return std::tuple{zv::member("name", &Dialogue::name), zv::member("sentences", &Dialogue::sentences)};
    }
};
