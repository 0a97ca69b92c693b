#include "platform/render/renderer.h"

#include <epoxy/gl.h>

#include <cmath>

#include "platform/render/visuals.h"

namespace zv {

namespace {

// Column-major, as GL reads it.
struct Mat4 {
    float m[16] = {};
    static Mat4 identity() {
        Mat4 r;
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
        return r;
    }
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
};

Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += a.at(row, k) * b.at(k, c);
            r.at(row, c) = s;
        }
    return r;
}

// Rotation columns come from the engine's own quaternion product, so handedness cannot drift.
Mat4 trs(Vec3 p, Quat q, Vec3 s) {
    Mat4 r = Mat4::identity();
    Vec3 cols[3] = {q * Vec3::right() * s.x, q * Vec3::up() * s.y, q * Vec3::forward() * s.z};
    for (int c = 0; c < 3; ++c) {
        r.at(0, c) = cols[c].x;
        r.at(1, c) = cols[c].y;
        r.at(2, c) = cols[c].z;
    }
    r.at(0, 3) = p.x;
    r.at(1, 3) = p.y;
    r.at(2, 3) = p.z;
    return r;
}

Mat4 viewOf(const Transform& t) {
    Quat inv = t.rotation().inverse();
    Vec3 p = inv * t.position();
    Mat4 r = trs({-p.x, -p.y, -p.z}, inv, Vec3::one());
    return r;
}

// Left-handed view space (+z into the screen) to GL clip space: no axis is mirrored.
Mat4 perspective(float fovYDeg, float aspect, float n, float f) {
    Mat4 r;
    float t = 1.0f / std::tan(fovYDeg * kDeg2Rad * 0.5f);
    r.at(0, 0) = t / aspect;
    r.at(1, 1) = t;
    r.at(2, 2) = (f + n) / (f - n);
    r.at(2, 3) = -2 * f * n / (f - n);
    r.at(3, 2) = 1;
    return r;
}

void push(std::vector<float>& v, Vec3 p, Vec3 n) {
    v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
}

std::vector<float> boxVerts() {
    std::vector<float> v;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (Vec3 n : normals) {
        Vec3 a = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        Vec3 b = cross(n, a);
        Vec3 c = n * 0.5f;
        Vec3 q[4] = {c - a * 0.5f - b * 0.5f, c + a * 0.5f - b * 0.5f, c + a * 0.5f + b * 0.5f,
                     c - a * 0.5f + b * 0.5f};
        for (int i : {0, 1, 2, 0, 2, 3})
            push(v, q[i], n);
    }
    return v;
}

// Unit height and diameter, axis along y.
std::vector<float> cylinderVerts() {
    std::vector<float> v;
    const int seg = 24;
    for (int i = 0; i < seg; ++i) {
        float a0 = 2 * kPi * i / seg, a1 = 2 * kPi * (i + 1) / seg;
        Vec3 n0{std::cos(a0), 0, std::sin(a0)}, n1{std::cos(a1), 0, std::sin(a1)};
        Vec3 b0 = n0 * 0.5f + Vec3{0, -0.5f, 0}, b1 = n1 * 0.5f + Vec3{0, -0.5f, 0};
        Vec3 t0 = n0 * 0.5f + Vec3{0, 0.5f, 0}, t1 = n1 * 0.5f + Vec3{0, 0.5f, 0};
        push(v, b0, n0), push(v, b1, n1), push(v, t1, n1);
        push(v, b0, n0), push(v, t1, n1), push(v, t0, n0);
        push(v, {0, 0.5f, 0}, Vec3::up()), push(v, t0, Vec3::up()), push(v, t1, Vec3::up());
        push(v, {0, -0.5f, 0}, -Vec3::up()), push(v, b1, -Vec3::up()), push(v, b0, -Vec3::up());
    }
    return v;
}

// One unit square in x-z facing up.
std::vector<float> planeVerts() {
    std::vector<float> v;
    Vec3 q[4] = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}};
    for (int i : {0, 1, 2, 0, 2, 3})
        push(v, q[i], Vec3::up());
    return v;
}

// One unit square in x-y facing -z, toward a camera looking down +z.
std::vector<float> quadVerts() {
    std::vector<float> v;
    Vec3 q[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    for (int i : {0, 1, 2, 0, 2, 3})
        push(v, q[i], -Vec3::forward());
    return v;
}

// Unit diameter.
std::vector<float> sphereVerts() {
    std::vector<float> v;
    const int rings = 12, seg = 20;
    auto at = [&](int r, int s) {
        float th = kPi * r / rings, ph = 2 * kPi * s / seg;
        return Vec3{std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < seg; ++s) {
            Vec3 a = at(r, s), b = at(r + 1, s), c = at(r + 1, s + 1), d = at(r, s + 1);
            push(v, a * 0.5f, a), push(v, b * 0.5f, b), push(v, c * 0.5f, c);
            push(v, a * 0.5f, a), push(v, c * 0.5f, c), push(v, d * 0.5f, d);
        }
    return v;
}

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uMvp;
uniform mat4 uModelView;
uniform mat3 uNormal;
out vec3 vNormal;
out vec3 vView;
void main() {
    gl_Position = uMvp * vec4(aPos, 1.0);
    vNormal = uNormal * aNormal;
    vView = (uModelView * vec4(aPos, 1.0)).xyz;
}
)";

const char* kFragment = R"(#version 330 core
in vec3 vNormal;
in vec3 vView;  // distance per fragment: road boxes span kilometres
uniform vec4 uColor;
uniform float uEmissive;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform float uAmbient;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, -uLightDir), 0.0);
    vec3 lit = uColor.rgb * (vec3(uAmbient) + diffuse * uLightColor * (1.0 - uAmbient));
    vec3 c = mix(lit, uColor.rgb * 1.25, uEmissive);
    float f = clamp((length(vView) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    f *= 1.0 - 0.6 * uEmissive;
    fragColor = vec4(mix(c, uFogColor, f), uColor.a);
}
)";

bool compile(unsigned type, const char* src, unsigned& out, std::string& err) {
    out = glCreateShader(type);
    glShaderSource(out, 1, &src, nullptr);
    glCompileShader(out);
    GLint ok = 0;
    glGetShaderiv(out, GL_COMPILE_STATUS, &ok);
    if (ok) return true;
    char log[1024] = {};
    glGetShaderInfoLog(out, sizeof log, nullptr, log);
    err = std::string("renderer: shader did not compile: ") + log;
    return false;
}

}  // namespace

void Renderer::release() {
    if (!program_) return;
    for (auto& m : meshes_) {
        glDeleteBuffers(1, &m.vbo);
        glDeleteVertexArrays(1, &m.vao);
        m = Mesh{};
    }
    glDeleteProgram(program_);
    program_ = 0;
    particles_.release();
}

void Renderer::upload(Mesh& m, const std::vector<float>& verts) {
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(float)), verts.data(),
                 GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    m.count = static_cast<int>(verts.size() / 6);
    glBindVertexArray(0);
}

bool Renderer::init(std::string& err) {
    unsigned vs = 0, fs = 0;
    if (!compile(GL_VERTEX_SHADER, kVertex, vs, err) || !compile(GL_FRAGMENT_SHADER, kFragment, fs, err))
        return false;
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        err = "renderer: shader program did not link";
        return false;
    }
    uMvp_ = glGetUniformLocation(program_, "uMvp");
    uModelView_ = glGetUniformLocation(program_, "uModelView");
    uNormal_ = glGetUniformLocation(program_, "uNormal");
    uColor_ = glGetUniformLocation(program_, "uColor");
    uEmissive_ = glGetUniformLocation(program_, "uEmissive");
    uLightDir_ = glGetUniformLocation(program_, "uLightDir");
    uLightColor_ = glGetUniformLocation(program_, "uLightColor");
    uAmbient_ = glGetUniformLocation(program_, "uAmbient");
    uFogColor_ = glGetUniformLocation(program_, "uFogColor");
    uFog_ = glGetUniformLocation(program_, "uFog");
    upload(meshes_[static_cast<int>(MeshKind::Box)], boxVerts());
    upload(meshes_[static_cast<int>(MeshKind::Cylinder)], cylinderVerts());
    upload(meshes_[static_cast<int>(MeshKind::Plane)], planeVerts());
    upload(meshes_[static_cast<int>(MeshKind::Quad)], quadVerts());
    upload(meshes_[static_cast<int>(MeshKind::Sphere)], sphereVerts());
    glowing_.reserve(64);
    return particles_.init(err);
}

void Renderer::draw(int width, int height) {
    drawn_ = 0;
    Environment* env = Environment::active();
    Camera* cam = Camera::main();
    Color sky = env ? env->sky : cam ? cam->background : Color{0.55f, 0.75f, 0.95f, 1};
    glViewport(0, 0, width, height);
    glClearColor(sky.r, sky.g, sky.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!cam || width <= 0 || height <= 0) return;

    // The sun: a directional Light wins over the environment's direction.
    Vec3 sunDir = env ? env->sunDirection : Vec3{-0.4f, -1, 0.5f};
    Color sunColor = env ? env->sun : Color{1, 0.97f, 0.9f, 1};
    float sunIntensity = 1;
    glowing_.clear();
    const auto& objects = Engine::current().objects();
    for (Object* o : objects) {
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        auto* l = o->getComponent<Light>();
        if (!l || !l->enabled()) continue;
        if (l->type == LightType::Directional) {
            sunDir = o->transform().forward();
            sunColor = l->color;
            sunIntensity = l->intensity;
        } else if (glowing_.size() < glowing_.capacity()) {
            glowing_.push_back(l);
        }
    }
    sunDir = sunDir.normalized();

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);  // negative scales and the open plane and quad stay visible
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform3f(uLightDir_, sunDir.x, sunDir.y, sunDir.z);
    glUniform3f(uLightColor_, sunColor.r * sunIntensity, sunColor.g * sunIntensity,
                sunColor.b * sunIntensity);
    glUniform1f(uAmbient_, env ? env->ambient : 0.35f);
    Color fog = env ? env->fog : sky;
    glUniform3f(uFogColor_, fog.r, fog.g, fog.b);
    glUniform2f(uFog_, env ? env->fogStart : 1e6f, env ? env->fogEnd : 2e6f);

    float aspect = static_cast<float>(width) / static_cast<float>(height);
    Mat4 view = viewOf(cam->transform());
    Mat4 viewProj = perspective(cam->fieldOfView, aspect, cam->nearClip, cam->farClip) * view;

    auto drawMesh = [&](MeshKind kind, const Mat4& model, Quat rot, Vec3 s, Color c, bool glow) {
        Mat4 mvp = viewProj * model;
        Mat4 mv = view * model;
        // Inverse transpose of rotation * scale: rotation * scale^-1.
        auto inv = [](float v) { return std::fabs(v) > 1e-6f ? 1.0f / v : 0.0f; };
        Vec3 cols[3] = {rot * Vec3::right() * inv(s.x), rot * Vec3::up() * inv(s.y),
                        rot * Vec3::forward() * inv(s.z)};
        float n[9] = {cols[0].x, cols[0].y, cols[0].z, cols[1].x, cols[1].y,
                      cols[1].z, cols[2].x, cols[2].y, cols[2].z};
        glUniformMatrix4fv(uMvp_, 1, GL_FALSE, mvp.m);
        glUniformMatrix4fv(uModelView_, 1, GL_FALSE, mv.m);
        glUniformMatrix3fv(uNormal_, 1, GL_FALSE, n);
        glUniform4f(uColor_, c.r, c.g, c.b, c.a);
        glUniform1f(uEmissive_, glow ? 1.0f : 0.0f);
        const Mesh& m = meshes_[static_cast<int>(kind)];
        glBindVertexArray(m.vao);
        glDrawArrays(GL_TRIANGLES, 0, m.count);
        ++drawn_;
    };

    for (Object* o : objects) {
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        auto* mr = o->getComponent<MeshRenderer>();
        if (!mr || !mr->enabled()) continue;
        const Transform& t = o->transform();
        Quat rot = t.rotation();
        Vec3 s = t.lossyScale();
        Color c = mr->color;
        bool glow = mr->emissive;
        if (auto* l = o->getComponent<Light>();
            l && l->enabled() && l->type != LightType::Directional && l->intensity > 0) {
            // A light's own mesh glows in the light's colour; a lamp at intensity 0 is dark.
            glow = true;
            c = {std::fmin(1.0f, (c.r + l->color.r) * 0.5f * (0.6f + 0.4f * l->intensity)),
                 std::fmin(1.0f, (c.g + l->color.g) * 0.5f * (0.6f + 0.4f * l->intensity)),
                 std::fmin(1.0f, (c.b + l->color.b) * 0.5f * (0.6f + 0.4f * l->intensity)), c.a};
        }
        drawMesh(mr->mesh, trs(t.position(), rot, s), rot, s, c, glow);
    }
    // Lights without a mesh of their own show as a small glowing ball.
    for (Light* l : glowing_) {
        if (l->object().getComponent<MeshRenderer>() || l->intensity <= 0) continue;
        float r = 0.15f + 0.1f * std::fmin(l->intensity, 4.0f);
        Vec3 s{r, r, r};
        drawMesh(MeshKind::Sphere, trs(l->transform().position(), Quat::identity(), s), Quat::identity(), s,
                 l->color, true);
    }
    glBindVertexArray(0);
    glUseProgram(0);
    particles_.draw(viewProj.m, cam->transform().right(), cam->transform().up());
    glDisable(GL_DEPTH_TEST);
}

}  // namespace zv
