#pragma once
// The one layout of content files (scenes, prefabs, the build list): keys in their written order, two
// spaces of indent, and anything that fits in 110 columns on one line. `--format-content` applies it.
#include <string>

namespace zv {

// False with "label: not valid JSON (...)" when the text does not parse.
bool formatContent(const std::string& text, const std::string& label, std::string& out, std::string& err);

// Formats every .json file under `contentDir` in place, or with `check` only lists the files that
// differ. Returns the number of files that differ (check) or failed; messages go to `report`.
int formatContentDir(const std::string& contentDir, bool check, std::string& report);

}  // namespace zv
