#pragma once
// The user's data directory: saved progress and analytics are the player's alone.
#include <string>

namespace zv {

// Creates `dir` and every missing parent owner-only (0700, whatever the umask). Directories that already
// exist keep their mode. False, with the reason in `error`, when it cannot be made.
bool makeDataDir(const std::string& dir, std::string& error);

}  // namespace zv
