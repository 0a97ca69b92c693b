#include "platform/render/particles.h"

#include <epoxy/gl.h>

#include "platform/fx/particle_system.h"
#include "platform/object/object.h"
#include "platform/render/gl_program.h"

namespace zv {

namespace {

constexpr size_t kFirstQuads = 2048;  // per material; a bigger peak grows the buffers once

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProj;
uniform float uNearFade;
out vec4 vColor;
out vec2 vAt;  // from the quad's middle, -1 to 1 across
void main() {
    gl_Position = uViewProj * vec4(aPos, 1.0);
    vAt = aUv * 2.0 - 1.0;
    // A quad faces the camera, so its corners lie at one depth: its fade is the same all over it.
    float fade = uNearFade > 0.0 ? smoothstep(0.5, uNearFade, gl_Position.w) : 1.0;
    vColor = vec4(aColor.rgb, aColor.a * fade);
}
)";

// Glow: a disc, full in the middle, nothing at the quad's rim. Smoke: a puff thinning from its middle,
// and gone within kSmokeNearFade metres of the camera, so a trail the camera drives into never fills
// the screen with one quad. Both blend by the source's alpha, so where it is 0 the pixel is left as it
// was: no discard, which would cost the rasteriser a test on every block.
const char* kGlowFragment = R"(#version 330 core
in vec4 vColor;
in vec2 vAt;
out vec4 fragColor;
void main() {
    float k = 1.0 - smoothstep(0.35, 1.0, length(vAt));
    fragColor = vec4(vColor.rgb, vColor.a * k);
}
)";

const char* kSmokeFragment = R"(#version 330 core
in vec4 vColor;
in vec2 vAt;
out vec4 fragColor;
void main() {
    float k = max(1.0 - dot(vAt, vAt), 0.0);
    fragColor = vec4(vColor.rgb, vColor.a * k);
}
)";

constexpr float kSmokeNearFade = 4.0f;  // metres

}  // namespace

ParticleBatches::ParticleBatches() {
    for (auto& v : verts_)
        v.reserve(kFirstQuads * 6);
}

void ParticleBatches::build(Vec3 right, Vec3 up) {
    for (auto& v : verts_)
        v.clear();
    for (Handle h : ParticleSystem::enabledSystems()) {
        // By type: a handle outliving its engine may name another kind of component in the next one.
        auto* ps = dynamic_cast<ParticleSystem*>(resolveComponent(h));
        if (!ps || ps->destroyed() || ps->liveCount() == 0 || !ps->object().activeInHierarchy()) continue;
        add(*ps, right, up);
    }
}

void ParticleBatches::add(const ParticleSystem& ps, Vec3 right, Vec3 up) {
    std::vector<ParticleVertex>& out =
        verts_[static_cast<int>(ps.additive ? ParticleMaterial::Additive : ParticleMaterial::Blended)];
    for (int i = 0; i < ps.liveCount(); ++i) {
        const Vec3 c = ps.worldPosition(i);
        const float half = ps.size(i) * 0.5f;
        const Color k = ps.colorOf(i);
        const Vec3 r = right * half, u = up * half;
        const Vec3 corner[4] = {c - r - u, c + r - u, c + r + u, c - r + u};
        static constexpr float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int j : {0, 1, 2, 0, 2, 3})
            out.push_back({corner[j].x, corner[j].y, corner[j].z, k.r, k.g, k.b, k.a, uv[j][0], uv[j][1]});
    }
}

bool ParticleRenderer::init(std::string& err) {
    for (int m = 0; m < kParticleMaterials; ++m) {
        const bool glow = static_cast<ParticleMaterial>(m) == ParticleMaterial::Additive;
        if (!buildGlProgram(glow ? "particles (glow)" : "particles (smoke)", kVertex,
                            glow ? kGlowFragment : kSmokeFragment, program_[m], err))
            return false;
        uViewProj_[m] = glGetUniformLocation(program_[m], "uViewProj");
        uNearFade_[m] = glGetUniformLocation(program_[m], "uNearFade");
    }
    glGenVertexArrays(kParticleMaterials, vao_);
    glGenBuffers(kParticleMaterials, vbo_);
    for (int m = 0; m < kParticleMaterials; ++m) {
        glBindVertexArray(vao_[m]);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_[m]);
        capacity_[m] = kFirstQuads * 6;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_[m] * sizeof(ParticleVertex)), nullptr,
                     GL_STREAM_DRAW);
        const auto stride = static_cast<GLsizei>(sizeof(ParticleVertex));
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(7 * sizeof(float)));
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
    }
    glBindVertexArray(0);
    return true;
}

void ParticleRenderer::release() {
    if (!program_[0]) return;
    glDeleteBuffers(kParticleMaterials, vbo_);
    glDeleteVertexArrays(kParticleMaterials, vao_);
    for (unsigned& p : program_) {
        if (p) glDeleteProgram(p);
        p = 0;
    }
    for (int m = 0; m < kParticleMaterials; ++m)
        vao_[m] = vbo_[m] = 0, capacity_[m] = 0;
}

void ParticleRenderer::draw(const float* viewProj, Vec3 right, Vec3 up) {
    draws_ = 0;
    if (!program_[0]) return;
    batches_.build(right, up);
    bool any = false;
    for (int m = 0; m < kParticleMaterials; ++m)
        any = any || !batches_.vertices(static_cast<ParticleMaterial>(m)).empty();
    if (!any) return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);  // particles hide behind the scene, never behind each other
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // Smoke first, so the glow of fire and flashes shows through it.
    for (ParticleMaterial m : {ParticleMaterial::Blended, ParticleMaterial::Additive}) {
        const auto& v = batches_.vertices(m);
        if (v.empty()) continue;
        const int i = static_cast<int>(m);
        glBindVertexArray(vao_[i]);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_[i]);
        const auto bytes = static_cast<GLsizeiptr>(v.size() * sizeof(ParticleVertex));
        if (v.size() > capacity_[i]) {
            capacity_[i] = v.capacity();
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_[i] * sizeof(ParticleVertex)),
                         nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, v.data());
        const bool glow = m == ParticleMaterial::Additive;
        glBlendFunc(GL_SRC_ALPHA, glow ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(program_[i]);
        glUniformMatrix4fv(uViewProj_[i], 1, GL_FALSE, viewProj);
        glUniform1f(uNearFade_[i], glow ? 0.0f : kSmokeNearFade);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size()));
        ++draws_;
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glUseProgram(0);
}

}  // namespace zv
