#pragma once
// A GL program from a vertex and a fragment shader's source, for the draws that keep their own
// program (the particles, the UI). On failure false, with `err` naming `what` and the driver's log.
#include <string>

namespace zv {

bool buildGlProgram(const char* what, const char* vertex, const char* fragment, unsigned& program,
                    std::string& err);

}  // namespace zv
