/*
 * Compiles a vertex and then a fragment shader, links them into one program and deletes the
 * intermediate GL objects on every path out; a GL context must be current.
 */
#include "platform/render/gl_program.h"

#include <epoxy/gl.h>

namespace zv {

namespace {
// On failure `out` still names a shader object, which the caller has to delete.
bool compile(const char* what, GLenum type, const char* src, GLuint& out, std::string& err) {
    out = glCreateShader(type);
    glShaderSource(out, 1, &src, nullptr);
    glCompileShader(out);
    GLint ok = 0;
    glGetShaderiv(out, GL_COMPILE_STATUS, &ok);
    if (ok) return true;
    char log[1024] = {};
    glGetShaderInfoLog(out, sizeof log, nullptr, log);
    err = std::string(what) + ": shader did not compile: " + log;
    return false;
}
}  // namespace

bool buildGlProgram(const char* what, const char* vertex, const char* fragment, unsigned& program,
                    std::string& err) {
    GLuint vs = 0, fs = 0;
    const bool compiled = compile(what, GL_VERTEX_SHADER, vertex, vs, err) &&
                          compile(what, GL_FRAGMENT_SHADER, fragment, fs, err);
    if (!compiled) {
        // If the vertex shader failed, `&&` skipped the second compile and fs is still 0, which
        // glDeleteShader ignores.
        glDeleteShader(vs);
        glDeleteShader(fs);
        return false;
    }
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Both are still attached, so GL only marks them and frees them along with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return true;
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    err = std::string(what) + ": shader program did not link: " + log;
    glDeleteProgram(program);
    program = 0;
    return false;
}

}  // namespace zv
