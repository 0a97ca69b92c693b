/*
 * Draws ImGui's lists with two small GL programs: one passes the vertex colour through, the other
 * also reads the bound texture. init builds the programs, a nearest-filter sampler and a vertex
 * array with its two buffers; draw returns at once while flat_ is 0. For each list, draw has
 * orderRuns regroup every command's triangles into order_ and runs_, uploads the vertices and the
 * new index order once, then walks the commands again, switching program and sampler where a run
 * differs from what is bound. The scratch vectors are members that are cleared, not rebuilt, so
 * their storage is reused.
 */
#include "platform/desktop/ui_gl.h"

#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>

#include "platform/render/gl_program.h"

namespace zv {

// order_ holds uint16_t and the draw call passes GL_UNSIGNED_SHORT; a build with 32-bit ImDrawIdx
// would break both.
static_assert(std::is_same_v<ImDrawIdx, uint16_t>, "the UI's index buffers are 16-bit");

namespace {
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProjection * vec4(aPos, 0.0, 1.0);
}
)";

const char* kFlatFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

const char* kTexturedFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = vColor * texture(uTexture, vUv);
}
)";

struct Box {
    float x0, y0, x1, y1;
    // Strict comparisons: boxes that only share an edge (one ends at x 10, the other starts there)
    // do not overlap, so touching widgets stay in one stretch.
    bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// Whether the triangle maps pixels to texels one to one, unturned, with texel centres on pixel centres.
bool oneToOne(const ImDrawVert& a, const ImDrawVert& b, const ImDrawVert& c, float texW, float texH) {
    // Screen to texels is affine over a triangle: solve for its matrix from the two edges at a.
    const float px0 = b.pos.x - a.pos.x, py0 = b.pos.y - a.pos.y, px1 = c.pos.x - a.pos.x,
                py1 = c.pos.y - a.pos.y;
    const float det = px0 * py1 - px1 * py0;
    // A sliver with no area has no matrix to solve for; saying no only leaves it with the
    // texture's own filter.
    if (std::fabs(det) < 1e-6f) return false;
    const float tx0 = (b.uv.x - a.uv.x) * texW, ty0 = (b.uv.y - a.uv.y) * texH;
    const float tx1 = (c.uv.x - a.uv.x) * texW, ty1 = (c.uv.y - a.uv.y) * texH;
    // For corners (0,0), (8,0), (8,8) over 8 x 8 texels, det is 64 and m00 is 8 * 8 / 64 = 1.
    // Drawn at 16 x 16, det is 256 and m00 is 8 * 16 / 256 = 0.5, which is refused below.
    const float m00 = (tx0 * py1 - tx1 * py0) / det, m01 = (tx1 * px0 - tx0 * px1) / det;
    const float m10 = (ty0 * py1 - ty1 * py0) / det, m11 = (ty1 * px0 - ty0 * px1) / det;
    constexpr float kTol = 1e-3f;
    if (std::fabs(m00 - 1) > kTol || std::fabs(m11 - 1) > kTol || std::fabs(m01) > kTol ||
        std::fabs(m10) > kTol)
        return false;
    // A pixel centre x + 0.5 lands on x + 0.5 + (texel - pixel) at a: a texel centre when that is whole.
    auto whole = [](float v) { return std::fabs(v - std::round(v)) < kTol; };
    // With the matrix already the identity, the offset at one vertex holds for the whole triangle.
    // Texel 37 at pixel 10 differs by 27 and passes; at pixel 10.5 it differs by 26.5 and fails.
    return whole(a.uv.x * texW - a.pos.x) && whole(a.uv.y * texH - a.pos.y);
}
}  // namespace

// Appends without clearing, so several commands can share `out` and `runs`. The indices keep their
// values, still relative to `vertices`; only their order changes.
void UiGl::orderRuns(const ImDrawVert* vertices, const uint16_t* indices, uint32_t count, float whiteU,
                     float whiteV, float texW, float texH, std::vector<uint16_t>& out,
                     std::vector<Run>& runs) {
    // The stretch being gathered: its flat triangles, drawn first, then its textured ones, whose
    // boxes (one per unbroken string of them: a label, a sprite) a flat triangle must stay clear of
    // to be moved ahead of them.
    auto isWhite = [&](const ImDrawVert& v) {
        // All three vertices must pass this: only then is the uv constant across the triangle.
        return std::fabs(v.uv.x - whiteU) < 1e-6f && std::fabs(v.uv.y - whiteV) < 1e-6f;
    };
    flatTmp_.clear();
    texTmp_.clear();
    texExact_.clear();
    constexpr int kMaxBoxes = 16;
    Box texBoxes[kMaxBoxes];
    int boxes = 0;
    bool lastTextured = false;
    auto close = [&] {
        const auto first = static_cast<uint32_t>(out.size());
        if (!flatTmp_.empty()) runs.push_back({false, false, first, static_cast<uint32_t>(flatTmp_.size())});
        out.insert(out.end(), flatTmp_.begin(), flatTmp_.end());
        // The textured triangles in order, a run each time their sampling changes.
        for (size_t t = 0; t < texExact_.size(); ++t) {
            const bool exact = texExact_[t] != 0;
            // The first textured triangle must open a run, since runs.back() may be a flat run or
            // an earlier stretch's. Exact flags 1, 1, 0 give runs of 6 and 3 indices.
            if (t == 0 || exact != runs.back().exact)
                runs.push_back({true, exact, static_cast<uint32_t>(out.size()), 0});
            out.insert(out.end(), texTmp_.begin() + static_cast<std::ptrdiff_t>(3 * t),
                       texTmp_.begin() + static_cast<std::ptrdiff_t>(3 * t + 3));
            runs.back().count += 3;
        }
        flatTmp_.clear();
        texTmp_.clear();
        texExact_.clear();
        boxes = 0;
        lastTextured = false;
    };
    for (uint32_t i = 0; i + 2 < count; i += 3) {
        const ImDrawVert &a = vertices[indices[i]], &b = vertices[indices[i + 1]],
                         &c = vertices[indices[i + 2]];
        // The box covers at least the triangle, so a false overlap costs an extra run but never a
        // wrong order.
        const Box box{std::min({a.pos.x, b.pos.x, c.pos.x}), std::min({a.pos.y, b.pos.y, c.pos.y}),
                      std::max({a.pos.x, b.pos.x, c.pos.x}), std::max({a.pos.y, b.pos.y, c.pos.y})};
        if (isWhite(a) && isWhite(b) && isWhite(c)) {
            bool blocked = false;
            for (int k = 0; k < boxes && !blocked; ++k)
                blocked = box.overlaps(texBoxes[k]);
            // Writes out the textured triangles gathered so far, so this flat one is drawn after
            // those it may cover.
            if (blocked) close();
            flatTmp_.insert(flatTmp_.end(), indices + i, indices + i + 3);
            // Ends the string of textured triangles: the next one opens its own box instead of
            // stretching the last across the gap.
            lastTextured = false;
        } else {
            // Closing sets boxes back to 0, which keeps the write below inside texBoxes.
            if (!lastTextured && boxes == kMaxBoxes) close();
            if (lastTextured) {
                Box& t = texBoxes[boxes - 1];
                t = {std::min(t.x0, box.x0), std::min(t.y0, box.y0), std::max(t.x1, box.x1),
                     std::max(t.y1, box.y1)};
            } else {
                texBoxes[boxes++] = box;
            }
            texTmp_.insert(texTmp_.end(), indices + i, indices + i + 3);
            texExact_.push_back(oneToOne(a, b, c, texW, texH) ? 1 : 0);
            lastTextured = true;
        }
    }
    // Flushes the last stretch, and so keeps runs from spanning two commands, which may differ in
    // clip rectangle and texture.
    close();
}

bool UiGl::init(std::string& err) {
    if (!buildGlProgram("UI", kVertex, kFlatFragment, flat_, err) ||
        !buildGlProgram("UI (textured)", kVertex, kTexturedFragment, textured_, err))
        return false;
    flatProjection_ = glGetUniformLocation(flat_, "uProjection");
    // Bound over the texture's own filter for the runs that map texels to pixels one to one.
    glGenSamplers(1, &nearest_);
    glSamplerParameteri(nearest_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(nearest_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // A bound sampler replaces the texture's wrap modes as well as its filters, and a new one
    // defaults to repeat.
    glSamplerParameteri(nearest_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(nearest_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    projection_ = glGetUniformLocation(textured_, "uProjection");
    texture_ = glGetUniformLocation(textured_, "uTexture");

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    // The vertex array must be bound first: it records the index buffer bound after it, and each
    // attribute pointer records the buffer then in GL_ARRAY_BUFFER.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    const auto stride = static_cast<GLsizei>(sizeof(ImDrawVert));
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(ImDrawVert, pos)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(ImDrawVert, uv)));
    // Four bytes normalised, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(ImDrawVert, col)));
    glBindVertexArray(0);
    return true;
}

void UiGl::release() {
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (nearest_) glDeleteSamplers(1, &nearest_);
    if (flat_) glDeleteProgram(flat_);
    if (textured_) glDeleteProgram(textured_);
    // Zeroed names make a second release do nothing and stop draw at its first check.
    flat_ = textured_ = vao_ = vbo_ = ibo_ = nearest_ = 0;
}

void UiGl::draw(const ImDrawData& data, float whiteU, float whiteV, float texW, float texH) {
    const float fbW = data.DisplaySize.x * data.FramebufferScale.x;
    const float fbH = data.DisplaySize.y * data.FramebufferScale.y;
    if (!flat_ || fbW <= 0 || fbH <= 0 || data.CmdListsCount == 0) return;
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Alpha has its own factors so that coverage adds up: 0.5 over an opaque 1 stays 1, where the
    // colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_SCISSOR_TEST);
    glViewport(0, 0, static_cast<GLsizei>(fbW), static_cast<GLsizei>(fbH));
    // Display pixels to clip space, y down.
    const float l = data.DisplayPos.x, r = l + data.DisplaySize.x;
    const float t = data.DisplayPos.y, b = t + data.DisplaySize.y;
    // Stored by columns, the translation last. With a display 600 high at 0, y 0 goes to 1 and y
    // 600 to 600 * 2 / -600 + 1 = -1.
    const float ortho[16] = {2 / (r - l),       0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, -1, 0, (r + l) / (l - r),
                             (t + b) / (b - t), 0, 1};
    glUseProgram(flat_);
    glUniformMatrix4fv(flatProjection_, 1, GL_FALSE, ortho);
    glUseProgram(textured_);
    glUniformMatrix4fv(projection_, 1, GL_FALSE, ortho);
    glUniform1i(texture_, 0);
    unsigned current = textured_;
    bool sampled = false;  // the nearest sampler bound
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const ImVec2 clipOff = data.DisplayPos, clipScale = data.FramebufferScale;
    // Vertices are in display units: only where those are pixels can a sprite map one to one (a
    // texture of no size never does).
    const bool unit = clipScale.x == 1 && clipScale.y == 1;
    const float unitW = unit ? texW : 0, unitH = unit ? texH : 0;
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList* list = data.CmdLists[n];
        // Every command's triangles in the order drawn, then one upload of the lot.
        order_.clear();
        runs_.clear();
        cmdRuns_.clear();
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            // Callbacks get an entry too, with no runs, so cmdRuns_ stays in step with CmdBuffer.
            cmdRuns_.push_back(runs_.size());
            if (!cmd.UserCallback)
                orderRuns(list->VtxBuffer.Data + cmd.VtxOffset, list->IdxBuffer.Data + cmd.IdxOffset,
                          cmd.ElemCount, whiteU, whiteV, unitW, unitH, order_, runs_);
        }
        // One entry past the end, so the last command can read where its runs stop.
        cmdRuns_.push_back(runs_.size());
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->VtxBuffer.Size * sizeof(ImDrawVert)),
                     list->VtxBuffer.Data, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(order_.size() * sizeof(ImDrawIdx)),
                     order_.data(), GL_STREAM_DRAW);
        for (int c = 0; c < list->CmdBuffer.Size; ++c) {
            const ImDrawCmd& cmd = list->CmdBuffer[c];
            if (cmd.UserCallback) {
                // ImDrawCallback_ResetRenderState is a marker value, not a function that can be
                // called.
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
                continue;
            }
            const float x0 = (cmd.ClipRect.x - clipOff.x) * clipScale.x;
            const float y0 = (cmd.ClipRect.y - clipOff.y) * clipScale.y;
            const float x1 = (cmd.ClipRect.z - clipOff.x) * clipScale.x;
            const float y1 = (cmd.ClipRect.w - clipOff.y) * clipScale.y;
            // Nothing would show, and glScissor rejects a negative size.
            if (x1 <= x0 || y1 <= y0) continue;
            // GL counts scissor rows from the bottom: in a framebuffer 600 high, a clip from y 100
            // to 150 starts at 450.
            glScissor(static_cast<GLint>(x0), static_cast<GLint>(fbH - y1), static_cast<GLsizei>(x1 - x0),
                      static_cast<GLsizei>(y1 - y0));
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<intptr_t>(cmd.GetTexID())));
            for (size_t k = cmdRuns_[static_cast<size_t>(c)]; k < cmdRuns_[static_cast<size_t>(c) + 1]; ++k) {
                const Run& run = runs_[k];
                const unsigned want = run.textured ? textured_ : flat_;
                if (want != current) glUseProgram(current = want);
                // Flat runs leave the sampler alone, as their program reads no texture.
                if (run.textured && run.exact != sampled)
                    glBindSampler(0, (sampled = run.exact) ? nearest_ : 0);
                // `first` counts indices and GL wants bytes: 6 becomes 12. The base vertex adds
                // VtxOffset back, so 16-bit indices can reach beyond vertex 65535.
                glDrawElementsBaseVertex(
                    GL_TRIANGLES, static_cast<GLsizei>(run.count), GL_UNSIGNED_SHORT,
                    reinterpret_cast<const void*>(static_cast<intptr_t>(run.first * sizeof(ImDrawIdx))),
                    static_cast<GLint>(cmd.VtxOffset));
            }
        }
    }
    // Left bound, it would override the filter of whatever is next drawn from texture unit 0.
    if (sampled) glBindSampler(0, 0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    glUseProgram(0);
}

}  // namespace zv
