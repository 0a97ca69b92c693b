/*
 * Turns JSON model descriptions into ModelDesc values, keeps the loaded ones, and builds triangle
 * meshes from them. loadModel parses the shared materials and then the model through Reader, and
 * stores the result in a static Library keyed by path, so a second request gets the same object.
 * buildModelMesh passes the parts in order to Builder, which appends vertices and indices and
 * looks materials up by index. Materials therefore have to be read before parts. simplifiedModel
 * derives a coarser ModelDesc that is meshed the same way. Parse failures come back as false or
 * null with a message in `err`.
 */
#include "platform/render/model.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/render/seeded_random.h"
#include "platform/scene/scene_manager.h"

namespace zv {

namespace {

using Json = nlohmann::ordered_json;  // keeps the file's order, so the first bad key is the one reported

// Runs parallel to kShapeKinds: the position of a key found here picks the PartShape there, so
// both lists must keep the same order and length.
constexpr const char* kShapes[] = {"box", "wedge", "cylinder", "wheel", "sphere", "panels", "plane"};
constexpr PartShape kShapeKinds[] = {PartShape::Box,   PartShape::Wedge,  PartShape::Cylinder,
                                     PartShape::Wheel, PartShape::Sphere, PartShape::Panels,
                                     PartShape::Plane};

// Checks the JSON and copies it into the model structs. Each reading method returns true, or sets
// the message through fail() and returns false, and callers stop at the first false. An output may
// be partly filled after a failure, so it counts only when the result is true.
class Reader {
  public:
    // Keeps references to both strings, so they must outlive the Reader.
    Reader(const std::string& file, std::string& err) : file_(file), err_(err) {}

    // Returns false in every case, so a caller can write `return fail(...)`. Empty `where` or
    // `key` parts are left out: file "models/car.json", where "parts[2]" and key "bevel" give
    // "models/car.json: parts[2] field 'bevel': ...".
    bool fail(const std::string& where, const std::string& key, const std::string& msg) {
        err_ = file_ + ":";
        if (!where.empty()) err_ += " " + where;
        if (!key.empty()) err_ += " field '" + key + "'";
        err_ += ": " + msg;
        return false;
    }

    // Both bounds are allowed values. The test is made on the double, before narrowing to float,
    // and `out` is left alone on failure.
    bool number(const Json& v, const std::string& where, const std::string& key, float& out, float lo,
                float hi) {
        if (!v.is_number()) return fail(where, key, std::string("expected a number, got ") + v.type_name());
        double d = v.get<double>();
        if (!std::isfinite(d) || d < lo || d > hi)
            return fail(where, key, "expected a number from " + fmt(lo) + " to " + fmt(hi));
        out = static_cast<float>(d);
        return true;
    }
    // Accepts JSON integers only: 8 passes, while 8.0 is a floating-point value to the JSON
    // library and is refused.
    bool integer(const Json& v, const std::string& where, const std::string& key, int& out, int lo, int hi) {
        if (!v.is_number_integer() || v.get<long long>() < lo || v.get<long long>() > hi)
            return fail(where, key,
                        "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
        out = static_cast<int>(v.get<long long>());
        return true;
    }
    bool boolean(const Json& v, const std::string& where, const std::string& key, bool& out) {
        if (!v.is_boolean()) return fail(where, key, "expected true or false");
        out = v.get<bool>();
        return true;
    }
    // `n` numbers; with `positive` each above 0.
    bool numbers(const Json& v, const std::string& where, const std::string& key, float* out, size_t n,
                 bool positive) {
        if (!v.is_array() || v.size() != n)
            return fail(where, key, "expected an array of " + std::to_string(n) + " numbers");
        for (size_t i = 0; i < n; ++i) {
            if (!v[i].is_number() || !std::isfinite(v[i].get<double>()))
                return fail(where, key, "expected an array of " + std::to_string(n) + " numbers");
            out[i] = static_cast<float>(v[i].get<double>());
            // Tested after the conversion to float, so a positive value too small for a float,
            // which becomes 0, is refused as well.
            if (positive && out[i] <= 0) return fail(where, key, "every size must be above 0");
        }
        return true;
    }
    bool vec3(const Json& v, const std::string& where, const std::string& key, Vec3& out) {
        float f[3];
        if (!numbers(v, where, key, f, 3, false)) return false;
        out = {f[0], f[1], f[2]};
        return true;
    }
    bool vec2(const Json& v, const std::string& where, const std::string& key, Vec2& out) {
        float f[2];
        if (!numbers(v, where, key, f, 2, false)) return false;
        out = {f[0], f[1]};
        return true;
    }
    bool color(const Json& v, const std::string& where, const std::string& key, Color& out) {
        if (!v.is_array() || (v.size() != 3 && v.size() != 4))
            return fail(where, key, "expected [r, g, b] or [r, g, b, a], each from 0 to 1");
        // Alpha starts at 1, so a colour of three numbers is opaque.
        float f[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number() || v[i].get<double>() < 0 || v[i].get<double>() > 1)
                return fail(where, key, "expected [r, g, b] or [r, g, b, a], each from 0 to 1");
            f[i] = static_cast<float>(v[i].get<double>());
        }
        out = {f[0], f[1], f[2], f[3]};
        return true;
    }

    // Merges into `out` instead of replacing it. The caller may pass a list that already holds the
    // shared materials. An override is written into the existing slot, so the indices of the other
    // materials don't move.
    bool materials(const Json& m, std::vector<ModelMaterial>& out) {
        if (!m.is_object()) return fail("", "materials", "expected {\"name\": {\"color\": [r, g, b]}, ...}");
        for (auto it = m.begin(); it != m.end(); ++it) {
            std::string where = "materials '" + it.key() + "'";
            const Json& v = it.value();
            if (!v.is_object()) return fail(where, "", "expected {\"color\": [r, g, b], ...}");
            ModelMaterial mat;
            mat.name = it.key();
            // Fields a material leaves out keep the defaults of ModelMaterial. A "comment" field
            // is accepted with any value and ignored, as it is in parts, in lights and at the top
            // level.
            for (auto f = v.begin(); f != v.end(); ++f) {
                const std::string& k = f.key();
                bool ok = true;
                if (k == "color")
                    ok = color(f.value(), where, k, mat.color);
                else if (k == "emissive")
                    ok = number(f.value(), where, k, mat.emissive, 0, 1);
                else if (k == "gloss")
                    ok = number(f.value(), where, k, mat.gloss, 0, 1);
                else if (k == "paint")
                    ok = boolean(f.value(), where, k, mat.paint);
                else if (k == "nightGlow")
                    ok = boolean(f.value(), where, k, mat.nightGlow);
                else if (k == "glowColor")
                    ok = color(f.value(), where, k, mat.glowColor);
                else if (k != "comment")
                    return fail(where, k,
                                "unknown field (color, emissive, gloss, paint, nightGlow, glowColor)");
                if (!ok) return false;
            }
            auto same = std::find_if(out.begin(), out.end(), [&](auto& e) { return e.name == mat.name; });
            if (same != out.end())
                *same = mat;  // a model's own material overrides a shared one of the same name
            else
                out.push_back(mat);
        }
        return true;
    }

    // Gives the position of the name in the list, or -1 if it isn't there. Names are unique in
    // lists built by materials(), so the first match is the only one.
    int materialIndex(const std::vector<ModelMaterial>& mats, const std::string& name) const {
        for (size_t i = 0; i < mats.size(); ++i)
            if (mats[i].name == name) return static_cast<int>(i);
        return -1;
    }

    // Reads one part and appends it to d.parts, twice if it is mirrored. d.materials must already
    // be complete, because names are turned into indices here. Keys may come in any order, so
    // rules that involve two fields wait until the loop is over.
    bool part(const Json& j, const std::string& where, ModelDesc& d) {
        if (!j.is_object()) return fail(where, "", "expected a part object ({\"box\": [x, y, z], ...})");
        ModelPart p;
        int shapes = 0;
        bool mirror = false, hasMaterial = false;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            const Json& v = it.value();
            bool ok = true;
            auto shape = std::find(std::begin(kShapes), std::end(kShapes), k);
            if (shape != std::end(kShapes)) {
                // Counted rather than flagged, so that after the loop none and several can be told
                // apart and get their own message.
                ++shapes;
                p.shape = kShapeKinds[shape - std::begin(kShapes)];
                float f[3] = {1, 1, 1};
                switch (p.shape) {
                    case PartShape::Box:
                    case PartShape::Wedge:
                    case PartShape::Sphere:
                        ok = numbers(v, where, k, f, 3, true);
                        // Three full extents along x, y and z, not half extents; Builder halves
                        // them.
                        p.size = {f[0], f[1], f[2]};
                        break;
                    case PartShape::Cylinder:
                    case PartShape::Wheel:
                    case PartShape::Panels:
                        ok = numbers(v, where, k, f, 2, true);
                        // Two numbers: diameter and length for a cylinder or wheel, width and
                        // height for panels. The first is repeated in z, so a cylinder of [2, 5]
                        // gets the size (2, 5, 2).
                        p.size = {f[0], f[1], f[0]};
                        break;
                    case PartShape::Plane:
                        ok = numbers(v, where, k, f, 2, true);
                        // A plane lies flat, so its second number is the extent along z and its
                        // height is 0.
                        p.size = {f[0], 0, f[1]};
                        break;
                }
            } else if (k == "at") {
                ok = vec3(v, where, k, p.at);
            } else if (k == "rotate") {
                ok = vec3(v, where, k, p.rotate);
            } else if (k == "material" || k == "rim") {
                // A value that isn't a string takes the same path as an unknown name, index -1;
                // only the wording of the message differs.
                int m = v.is_string() ? materialIndex(d.materials, v.get<std::string>()) : -1;
                if (m < 0)
                    return fail(where, k,
                                "expected the name of a material of the model or of models/materials.json" +
                                    (v.is_string() ? std::string(", not '") + v.get<std::string>() + "'"
                                                   : std::string()));
                (k == "material" ? p.material : p.rim) = m;
                hasMaterial = hasMaterial || k == "material";
            } else if (k == "bevel") {
                ok = number(v, where, k, p.bevel, 0, 100);
            } else if (k == "top") {
                ok = vec2(v, where, k, p.top) &&
                     (p.top.x >= 0 && p.top.y >= 0 ? true : fail(where, k, "fractions of 0 or more"));
            } else if (k == "shift") {
                ok = vec2(v, where, k, p.shift);
            } else if (k == "taper") {
                ok = number(v, where, k, p.taper, 0, 10);
            } else if (k == "axis") {
                std::string a = v.is_string() ? v.get<std::string>() : "";
                if (a != "x" && a != "y" && a != "z") return fail(where, k, "expected \"x\", \"y\" or \"z\"");
                p.axis = a[0];
            } else if (k == "sides") {
                ok = integer(v, where, k, p.sides, 3, 64);
            } else if (k == "rings") {
                ok = integer(v, where, k, p.rings, 2, 32);
            } else if (k == "jitter") {
                ok = number(v, where, k, p.jitter, 0, 0.9f);
            } else if (k == "seed") {
                int s = 0;
                ok = integer(v, where, k, s, 0, 1 << 30);
                // The value is read as an int, and the upper limit of 1 << 30 fits both int and
                // uint32_t, so the conversion changes nothing.
                p.seed = static_cast<uint32_t>(s);
            } else if (k == "flat") {
                ok = boolean(v, where, k, p.flat);
            } else if (k == "twoSided") {
                ok = boolean(v, where, k, p.twoSided);
            } else if (k == "open") {
                ok = boolean(v, where, k, p.open);
            } else if (k == "floor") {
                ok = number(v, where, k, p.floor, -10000, 10000);
            } else if (k == "count") {
                Vec2 c;
                ok = vec2(v, where, k, c);
                // The pair is read as floats, so whole numbers have to be checked here: [2.5, 3]
                // fails because 2.5 differs from its floor, 2.
                if (ok && (c.x < 1 || c.y < 1 || c.x > 64 || c.y > 64 || c.x != std::floor(c.x) ||
                           c.y != std::floor(c.y)))
                    return fail(where, k, "expected [columns, rows], whole numbers from 1 to 64");
                p.cols = static_cast<int>(c.x), p.rows = static_cast<int>(c.y);
            } else if (k == "step") {
                ok = vec2(v, where, k, p.step);
            } else if (k == "facing") {
                // The direction is packed into one character: lower case points along the positive
                // axis, upper case along the negative. The mirror step below and Builder::panels()
                // depend on this coding.
                static const std::pair<const char*, char> kFacings[] = {
                    {"+x", 'x'}, {"-x", 'X'}, {"+y", 'y'}, {"-y", 'Y'}, {"+z", 'z'}, {"-z", 'Z'}};
                std::string f = v.is_string() ? v.get<std::string>() : "";
                auto hit = std::find_if(std::begin(kFacings), std::end(kFacings),
                                        [&](auto& e) { return f == e.first; });
                if (hit == std::end(kFacings))
                    return fail(where, k, "expected \"+x\", \"-x\", \"+y\", \"-y\", \"+z\" or \"-z\"");
                p.facing = hit->second;
            } else if (k == "mirror") {
                ok = boolean(v, where, k, mirror);
            } else if (k != "comment") {
                return fail(where, k, "unknown field");
            }
            if (!ok) return false;
        }
        if (shapes != 1)
            return fail(where, "",
                        shapes ? "a part has one shape"
                               : "no shape (box, wedge, cylinder, wheel, sphere, panels, plane)");
        if (!hasMaterial) return fail(where, "material", "every part names its material");
        // After this a wheel has a valid rim index, which Builder needs because it uses the index
        // without checking it.
        if (p.shape == PartShape::Wheel && p.rim < 0) p.rim = p.material;
        if (p.bevel > 0) {
            if (p.shape != PartShape::Box && p.shape != PartShape::Cylinder)
                return fail(where, "bevel", "only boxes and cylinders have bevels");
            // The bevel is cut from both ends of an extent, so twice its size must leave something
            // over. A box of [2, 1, 4] has a smallest side of 1: a bevel of 0.5 fails since 0.5 *
            // 2 >= 1, while 0.4 leaves a flat strip 0.2 wide. For a cylinder the diameter and the
            // length are compared.
            float smallest = std::min({p.size.x, p.size.y, p.shape == PartShape::Box ? p.size.z : p.size.x});
            if (p.bevel * 2 >= smallest)
                return fail(where, "bevel", "the bevel must be less than half the part's smallest size");
        }
        d.parts.push_back(p);
        // The mirrored twin is an ordinary part of its own right after the original, reflected in
        // the plane x = 0. Later code needs no knowledge of mirroring.
        if (mirror) {
            ModelPart m = p;
            m.at.x = -m.at.x;
            m.rotate.y = -m.rotate.y;  // mirroring x keeps turns about x and reverses the other two
            m.rotate.z = -m.rotate.z;
            m.shift.x = -m.shift.x;
            if (m.facing == 'x' || m.facing == 'X') m.facing = m.facing == 'x' ? 'X' : 'x';
            // The unsigned product wraps round, which is well defined, and the + 1 moves a seed of
            // 0 as well: it becomes 1.
            m.seed = m.seed * 2654435761u + 1;  // a mirrored rock is not the same rock
            d.parts.push_back(m);
        }
        return true;
    }

    // Reads one light and appends it, plus a reflected copy if "mirror" is true. Fields left out
    // keep the defaults of ModelLight.
    bool light(const Json& j, const std::string& where, ModelDesc& d) {
        if (!j.is_object()) return fail(where, "", "expected a light object");
        ModelLight l;
        bool mirror = false;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            const Json& v = it.value();
            bool ok = true;
            if (k == "type") {
                std::string t = v.is_string() ? v.get<std::string>() : "";
                if (t != "spot" && t != "point") return fail(where, k, "expected \"spot\" or \"point\"");
                l.spot = t == "spot";
            } else if (k == "at") {
                ok = vec3(v, where, k, l.at);
            } else if (k == "direction") {
                ok = vec3(v, where, k, l.direction);
                // The length has to be checked before the next line normalizes, since a vector of
                // length zero has no direction to keep.
                if (ok && l.direction.length() < 1e-4f) return fail(where, k, "a direction cannot be zero");
                l.direction = l.direction.normalized();
            } else if (k == "color") {
                ok = color(v, where, k, l.color);
            } else if (k == "intensity") {
                ok = number(v, where, k, l.intensity, 0, 100);
            } else if (k == "range") {
                ok = number(v, where, k, l.range, 0.1f, 1000);
            } else if (k == "angle") {
                ok = number(v, where, k, l.angle, 1, 179);
            } else if (k == "mirror") {
                ok = boolean(v, where, k, mirror);
            } else if (k != "comment") {
                return fail(where, k, "unknown field");
            }
            if (!ok) return false;
        }
        d.lights.push_back(l);
        if (mirror) {
            // The first copy is already in the list, so `l` can be changed in place and added
            // again. A light at x = 0.7 gets a twin at x = -0.7 with the sideways part of its
            // direction reversed.
            l.at.x = -l.at.x;
            l.direction.x = -l.direction.x;
            d.lights.push_back(l);
        }
        return true;
    }

    // Reads a whole document into `d`. The materials are taken first, wherever they stand in the
    // file, and then parts and lights are looked up by key, so the order of the top-level keys
    // doesn't matter.
    bool model(const Json& doc, const std::vector<ModelMaterial>& shared, ModelDesc& d) {
        if (!doc.is_object()) return fail("", "", "expected a JSON object at the top");
        // The shared materials come first and the model's own are merged over them, so a part can
        // name either kind and its index refers to this combined list.
        d.materials = shared;
        // contains() goes first because operator[] on a const JSON object requires the key to
        // exist.
        if (doc.contains("materials") && !materials(doc["materials"], d.materials)) return false;
        const Json* parts = nullptr;
        const Json* lights = nullptr;
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            if (it.key() == "parts")
                parts = &it.value();
            else if (it.key() == "lights")
                lights = &it.value();
            else if (it.key() != "materials" && it.key() != "comment")
                return fail("", "", "unknown top-level key '" + it.key() + "' (materials, parts, lights)");
        }
        // A model needs at least one part, while "lights" may be missing or empty.
        if (!parts || !parts->is_array() || parts->empty())
            return fail("", "parts", "expected a non-empty array of parts");
        for (size_t i = 0; i < parts->size(); ++i)
            if (!part((*parts)[i], "parts[" + std::to_string(i) + "]", d)) return false;
        if (lights) {
            if (!lights->is_array()) return fail("", "lights", "expected an array");
            for (size_t i = 0; i < lights->size(); ++i)
                if (!light((*lights)[i], "lights[" + std::to_string(i) + "]", d)) return false;
        }
        return true;
    }

  private:
    // %g keeps the limits short in messages: 0.5 rather than the 0.500000 that std::to_string
    // would give.
    static std::string fmt(float f) {
        char b[32];
        std::snprintf(b, sizeof b, "%g", f);
        return b;
    }
    const std::string& file_;
    std::string& err_;
};

// Parses the text and turns a syntax error into a message in `err`, so the exception stops here.
bool parseDoc(std::string_view text, const std::string& file, Json& doc, std::string& err) {
    try {
        doc = Json::parse(text);
    } catch (const Json::parse_error& e) {
        std::string what = e.what();
        // The library puts its own error tag before the position. Cutting from "at line" leaves
        // just the place and the cause; if that text isn't found, the whole message is used.
        auto at = what.find("at line");
        err = file + ": not valid JSON (" + (at == std::string::npos ? what : what.substr(at)) + ")";
        return false;
    }
    return true;
}

// Holds the loaded models twice, by path for lookup and in load order for listing; both point to
// the same objects. Nothing removes an entry, so a model file edited after loading isn't read
// again.
struct Library {
    // Shared by full file path: two content folders never mix.
    std::map<std::string, std::shared_ptr<const ModelDesc>, std::less<>> byPath;
    std::vector<std::shared_ptr<const ModelDesc>> inOrder;
};
// The static inside the function is built at the first call, so code that runs during start-up can
// use it too.
Library& library() {
    static Library l;
    return l;
}

// Goes up by one for each finished buildModelMesh call, including those that produce no triangles.
uint64_t g_built = 0;

// ---- triangles ----

class Builder {
  public:
    // Stores references, so the description and the mesh must outlive the Builder. The mesh is
    // added to, not cleared.
    Builder(const ModelDesc& d, ModelMesh& m) : d_(d), m_(m) {}

    void part(const ModelPart& p) {
        p_ = &p;
        rot_ = Quat::euler(p.rotate);
        mat_ = p.material;
        switch (p.shape) {
            case PartShape::Box:
                box(p.size * 0.5f, p.bevel);
                break;
            case PartShape::Wedge:
                wedge();
                break;
            case PartShape::Cylinder:
                // `taper` scales the radius of the top end only: 1 gives a straight cylinder and 0
                // a cone.
                cylinder(p.size.x * 0.5f, p.size.x * 0.5f * p.taper, p.size.y * 0.5f, p.bevel, p.axis,
                         p.sides, p.flat, !p.open);
                break;
            case PartShape::Wheel: {
                // A wheel is three nested cylinders along x. For [0.8, 0.2], r is 0.4 and w is
                // 0.1. The outer bevel is min(0.072, 0.045) = 0.045, and the 0.45 factor keeps the
                // two bevels from meeting. The inner two have radii 0.248 and 0.08 and half
                // lengths 0.112 and 0.135, so each stands a little proud of the last and their end
                // faces don't share a plane.
                float r = p.size.x * 0.5f, w = p.size.y * 0.5f;
                cylinder(r, r, w, std::min(r * 0.18f, w * 0.45f), 'x', p.sides, false, true);
                // From here on poly() colours with the rim material; the next part() call sets
                // mat_ afresh.
                mat_ = p.rim;
                cylinder(r * 0.62f, r * 0.62f, w + 0.012f, 0, 'x', p.sides, true, true);
                cylinder(r * 0.2f, r * 0.2f, w + 0.035f, 0, 'x', 6, true, true);
                break;
            }
            case PartShape::Sphere:
                sphere();
                break;
            case PartShape::Panels:
                panels();
                break;
            case PartShape::Plane:
                plane();
                break;
        }
    }

  private:
    // Turns a point about the part's own centre and then moves it to `at`. The reverse order would
    // swing the part round the model's origin.
    Vec3 place(Vec3 v) const { return p_->at + rot_ * v; }

    // A convex polygon with its outward normal (part space); triangles whose winding disagrees with
    // the normal are turned, so callers list corners in either order round the polygon.
    void poly(const Vec3* pts, int n, Vec3 normal, const Vec3* normals = nullptr) {
        Vec3 wn = (rot_ * normal).normalized();
        const ModelMaterial& mat = d_.materials[static_cast<size_t>(mat_)];
        uint32_t base = static_cast<uint32_t>(m_.vertices.size());
        for (int i = 0; i < n; ++i) {
            ModelVertex v;
            Vec3 p = place(pts[i]);
            Vec3 nn = normals ? (rot_ * normals[i]).normalized() : wn;
            v.pos[0] = p.x, v.pos[1] = p.y, v.pos[2] = p.z;
            v.normal[0] = nn.x, v.normal[1] = nn.y, v.normal[2] = nn.z;
            v.color[0] = mat.color.r, v.color[1] = mat.color.g, v.color[2] = mat.color.b,
            v.color[3] = mat.color.a;
            v.material[0] = mat.emissive, v.material[1] = mat.gloss, v.material[2] = mat.paint ? 1.0f : 0.0f;
            v.material[3] = mat.nightGlow ? 1.0f : 0.0f;
            // A negative red marks glowColor as not set, and the base colour glows instead.
            // Reader::color() accepts 0 to 1 only, so a file can't write that marker.
            const Color& g = mat.glowColor.r < 0 ? mat.color : mat.glowColor;
            v.glow[0] = g.r, v.glow[1] = g.g, v.glow[2] = g.b;
            m_.vertices.push_back(v);
        }
        // Splits the polygon into a fan from corner 0: a quad gives (0, 1, 2) and (0, 2, 3). This
        // is valid for convex polygons only.
        for (int i = 1; i + 1 < n; ++i) {
            Vec3 a = pts[0], b = pts[i], c = pts[i + 1];
            Vec3 cr = cross(b - a, c - a);
            if (cr.length() < 1e-9f) continue;  // a collapsed corner (a wedge's pointed end)
            uint32_t i0 = base, i1 = base + static_cast<uint32_t>(i),
                     i2 = base + static_cast<uint32_t>(i + 1);
            // The cross product shows which way the corners run. Swapping two indices makes it
            // agree with `normal`. The test can stay in part space, because a rotation doesn't
            // change handedness.
            if (dot(cr, normal) < 0) std::swap(i1, i2);
            m_.indices.insert(m_.indices.end(), {i0, i1, i2});
        }
    }
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
        Vec3 q[4] = {a, b, c, d};
        poly(q, 4, n);
    }
    // Newell's normal of a polygon, turned to point away from `inside`.
    static Vec3 outward(const Vec3* p, int n, Vec3 inside) {
        Vec3 nn, centre;
        for (int i = 0; i < n; ++i) {
            Vec3 a = p[i], b = p[(i + 1) % n];
            nn += Vec3{(a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y)};
            centre += a;
        }
        centre = centre / static_cast<float>(n);
        if (dot(nn, centre - inside) < 0) nn = -nn;
        return nn.length() > 1e-9f ? nn.normalized() : Vec3{};
    }

    // These helpers address x, y and z as 0, 1 and 2, so that one loop can build the faces of all
    // three axes.
    static float comp(Vec3 v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }
    static void setComp(Vec3& v, int i, float f) { (i == 0 ? v.x : i == 1 ? v.y : v.z) = f; }
    static Vec3 axisVec(int i, float s) {
        Vec3 v;
        setComp(v, i, s);
        return v;
    }

    // A box of half extents h; with a bevel every edge and corner is cut by b.
    void box(Vec3 h, float b) {
        if (b <= 0) {
            for (int a = 0; a < 3; ++a)
                for (float s : {-1.0f, 1.0f}) {
                    // The two axes that span the face: a = 1 gives u = 2 and v = 0.
                    int u = (a + 1) % 3, v = (a + 2) % 3;
                    Vec3 q[4];
                    const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
                    for (int i = 0; i < 4; ++i) {
                        setComp(q[i], a, s * comp(h, a));
                        setComp(q[i], u, su[i] * comp(h, u));
                        setComp(q[i], v, sv[i] * comp(h, v));
                    }
                    poly(q, 4, axisVec(a, s));
                }
            return;
        }
        // The point of face `a` nearest the corner with signs s.
        auto P = [&](int a, const float* s) {
            Vec3 r{s[0] * (h.x - b), s[1] * (h.y - b), s[2] * (h.z - b)};
            setComp(r, a, s[a] * comp(h, a));
            return r;
        };
        for (int a = 0; a < 3; ++a)
            for (float sa : {-1.0f, 1.0f}) {
                int u = (a + 1) % 3, v = (a + 2) % 3;
                Vec3 q[4];
                const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
                for (int i = 0; i < 4; ++i) {
                    float s[3];
                    s[a] = sa, s[u] = su[i], s[v] = sv[i];
                    q[i] = P(a, s);
                }
                poly(q, 4, axisVec(a, sa));
            }
        for (int a = 0; a < 3; ++a)
            for (int c = a + 1; c < 3; ++c) {
                // The axis the edge runs along is the one left over, as the indices add up to 3: a
                // = 0 and c = 2 leave 1. `lo` and `hi` are the corners at its two ends.
                int d = 3 - a - c;
                for (float sa : {-1.0f, 1.0f})
                    for (float sc : {-1.0f, 1.0f}) {
                        float lo[3], hi[3];
                        lo[a] = hi[a] = sa, lo[c] = hi[c] = sc, lo[d] = -1, hi[d] = 1;
                        quad(P(a, lo), P(a, hi), P(c, hi), P(c, lo),
                             (axisVec(a, sa) + axisVec(c, sc)).normalized());
                    }
            }
        // One triangle closes each of the eight corners. With 6 faces and 12 strips that makes 96
        // vertices, against 24 for a box without a bevel.
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f})
                for (float sz : {-1.0f, 1.0f}) {
                    float s[3] = {sx, sy, sz};
                    Vec3 t[3] = {P(0, s), P(1, s), P(2, s)};
                    poly(t, 3, Vec3{sx, sy, sz}.normalized());
                }
    }

    // Builds a box whose top is scaled by `top` and moved by `shift`; the y of both applies to z.
    // Each face has two parallel edges, so it stays flat whatever the values.
    void wedge() {
        const ModelPart& p = *p_;
        Vec3 h = p.size * 0.5f;
        auto B = [&](float sx, float sz) { return Vec3{sx * h.x, -h.y, sz * h.z}; };
        auto T = [&](float sx, float sz) {
            return Vec3{p.shift.x + sx * h.x * p.top.x, h.y, p.shift.y + sz * h.z * p.top.y};
        };
        Vec3 faces[6][4] = {
            {B(-1, -1), B(1, -1), B(1, 1), B(-1, 1)},   {T(-1, -1), T(1, -1), T(1, 1), T(-1, 1)},
            {B(-1, -1), B(-1, 1), T(-1, 1), T(-1, -1)}, {B(1, -1), B(1, 1), T(1, 1), T(1, -1)},
            {B(-1, -1), B(1, -1), T(1, -1), T(-1, -1)}, {B(-1, 1), B(1, 1), T(1, 1), T(-1, 1)},
        };
        // The midpoint between the bottom and top centres. outward() needs a point within the
        // solid, and the part's centre may lie outside it when the shift is large.
        Vec3 inside{p.shift.x * 0.5f, 0, p.shift.y * 0.5f};
        for (auto& f : faces) {
            Vec3 n = outward(f, 4, inside);
            // With top = (1, 0) the top face shrinks to a line, has no normal and is left out. The
            // two faces at the ends of that line become triangles, as poly() skips their collapsed
            // half.
            if (n.sqrLength() > 0) poly(f, 4, n);
        }
    }

    // Maps a point of a cylinder built along y onto its axis.
    static Vec3 onAxis(Vec3 v, char axis) {
        if (axis == 'x') return {v.y, -v.x, v.z};
        if (axis == 'z') return {v.x, v.z, -v.y};
        return v;
    }

    // Bottom radius r0, top radius r1, half length hl; a bevel rounds both rims by b.
    void cylinder(float r0, float r1, float hl, float b, char axis, int sides, bool flat, bool caps) {
        struct Ring {
            float y, r;
        };
        Ring rings[4];
        int n = 0;
        if (b > 0) {
            // A bevelled end can be narrower than the bevel when the cylinder tapers, so the
            // radius is held at 0 rather than going negative.
            rings[n++] = {-hl, std::max(r0 - b, 0.0f)};
            rings[n++] = {-hl + b, r0};
            rings[n++] = {hl - b, r1};
            rings[n++] = {hl, std::max(r1 - b, 0.0f)};
        } else {
            rings[n++] = {-hl, r0};
            rings[n++] = {hl, r1};
        }
        auto at = [&](const Ring& rg, int i) {
            float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
            return Vec3{std::cos(a) * rg.r, rg.y, std::sin(a) * rg.r};
        };
        for (int k = 0; k + 1 < n; ++k) {
            const Ring &lo = rings[k], &hi = rings[k + 1];
            float dy = hi.y - lo.y, dr = hi.r - lo.r;
            for (int i = 0; i < sides; ++i) {
                Vec3 q[4] = {at(lo, i), at(lo, i + 1), at(hi, i + 1), at(hi, i)};
                // Skips a side whose two uprights both have no length. A cone's tip is not such a
                // case: there just the upper two corners coincide, and poly() drops the empty
                // triangle.
                if ((q[0] - q[3]).sqrLength() < 1e-12f && (q[1] - q[2]).sqrLength() < 1e-12f) continue;
                float am = 2 * kPi * (static_cast<float>(i) + 0.5f) / static_cast<float>(sides);
                // The vector (dy, -dr) is at right angles to the slope. For a height of 1 and a
                // radius going from 1 to 0.5, dr is -0.5 and the normal is (1, 0.5) before
                // scaling, so it tilts up as the surface narrows. It is taken at the middle of the
                // side.
                Vec3 face = Vec3{std::cos(am) * dy, -dr, std::sin(am) * dy}.normalized();
                Vec3 mapped[4];
                for (int j = 0; j < 4; ++j)
                    mapped[j] = onAxis(q[j], axis);
                if (flat) {
                    poly(mapped, 4, onAxis(face, axis));
                } else {
                    Vec3 ns[4];
                    const int col[4] = {i, i + 1, i + 1, i};
                    for (int j = 0; j < 4; ++j) {
                        float a = 2 * kPi * static_cast<float>(col[j]) / static_cast<float>(sides);
                        // Normals at the column angles, not the middle of the side, make two
                        // neighbouring sides agree along their common edge, so the barrel looks
                        // round.
                        ns[j] = onAxis(Vec3{std::cos(a) * dy, -dr, std::sin(a) * dy}.normalized(), axis);
                    }
                    poly(mapped, 4, onAxis(face, axis), ns);
                }
            }
        }
        // Holds one point per side, so `sides` must not exceed 64, the upper limit part() in
        // Reader sets. Raising that limit means enlarging this array.
        Vec3 cap[64];
        for (int end = 0; end < 2 && caps; ++end) {
            const Ring& rg = end ? rings[n - 1] : rings[0];
            // A pointed end has no cap to draw.
            if (rg.r <= 1e-6f) continue;
            for (int i = 0; i < sides; ++i)
                cap[i] = onAxis(at(rg, i), axis);
            poly(cap, sides, onAxis(Vec3{0, end ? 1.0f : -1.0f, 0}, axis));
        }
    }

    // Builds an ellipsoid from rings and columns, optionally roughened by `jitter`, and keeps just
    // what lies above `floor`. No lid is added along the cut, so the underside is open.
    void sphere() {
        const ModelPart& p = *p_;
        Vec3 h = p.size * 0.5f;
        int rings = p.rings, sides = p.sides;
        auto point = [&](int r, int s) {
            float th = kPi * static_cast<float>(r) / static_cast<float>(rings);
            // The column wraps, so the last one uses exactly the points of the first and the
            // surface closes without a seam, jitter included.
            float ph = 2 * kPi * static_cast<float>(s % sides) / static_cast<float>(sides);
            float k = 1;
            if (p.jitter > 0) {
                // The poles are one point whatever the column.
                uint32_t key = r == 0 || r == rings ? static_cast<uint32_t>(r)
                                                    : static_cast<uint32_t>(r * 131 + s % sides);
                // The low 24 bits become a number from 0 to 1, so a jitter of 0.2 scales the point
                // by 0.8 to 1.2. Keys don't clash between rings, because 131 is greater than the
                // 64 columns allowed. With a jitter below 1 the factor stays positive and no point
                // crosses the centre.
                float u =
                    static_cast<float>(mixBits(key * 7919u + p.seed * 104729u) & 0xffffff) / 16777215.0f;
                k = 1 + p.jitter * (u * 2 - 1);
            }
            return Vec3{std::sin(th) * std::cos(ph) * h.x * k, std::cos(th) * h.y * k,
                        std::sin(th) * std::sin(ph) * h.z * k};
        };
        // The normal of the ellipsoid without jitter. It depends on the position alone, so
        // triangles that meet at a point agree on it, and it works for points made by the floor
        // cut too.
        auto smooth = [&](Vec3 v) {
            return Vec3{v.x / (h.x * h.x), v.y / (h.y * h.y), v.z / (h.z * h.z)}.normalized();
        };
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < sides; ++s) {
                Vec3 a = point(r, s), b = point(r + 1, s), c = point(r + 1, s + 1), d = point(r, s + 1);
                Vec3 tris[2][3] = {{a, b, c}, {a, c, d}};
                for (auto& t : tris) {
                    Vec3 n = outward(t, 3, Vec3{});
                    // In the first ring a and d are the same pole, so the triangle (a, c, d) has
                    // no area and is skipped.
                    if (n.sqrLength() == 0) continue;
                    // What reaches above the floor, cut along it: a triangle cut by a plane keeps three
                    // or four corners, on its own plane.
                    Vec3 kept[4];
                    int m = 0;
                    for (int i = 0; i < 3; ++i) {
                        const Vec3 u = t[i], w = t[(i + 1) % 3];
                        // Heights are measured after the part is turned and moved, so `floor` is a
                        // level in the model's space, while the cut points themselves stay in part
                        // space for poly().
                        const float hu = place(u).y - p.floor, hw = place(w).y - p.floor;
                        if (hu >= 0) kept[m++] = u;
                        // Adds the point where the edge meets the floor. From a height of 1 to one
                        // of -3 it lies at 1 / (1 + 3), a quarter of the way. The signs differ
                        // here, so the divisor can't be zero.
                        if ((hu >= 0) != (hw >= 0)) kept[m++] = u + (w - u) * (hu / (hu - hw));
                    }
                    // A triangle crosses the floor on no edge or on two, so m is 0, 3 or 4 and
                    // `kept` is large enough.
                    if (m < 3) continue;
                    if (p.flat) {
                        poly(kept, m, n);
                    } else {
                        Vec3 ns[4];
                        for (int i = 0; i < m; ++i)
                            ns[i] = smooth(kept[i]);
                        poly(kept, m, n, ns);
                    }
                }
            }
    }

    void panels() {
        const ModelPart& p = *p_;
        char f = p.facing;
        int a = f == 'x' || f == 'X' ? 0 : f == 'y' || f == 'Y' ? 1 : 2;
        // Lower-case letters come after upper-case ones in ASCII, so this reads the sign of the
        // coded direction.
        float s = (f >= 'a') ? 1.0f : -1.0f;
        int u = a == 0 ? 2 : 0, v = a == 1 ? 2 : 1;  // across and up on the face
        float w = p.size.x * 0.5f, hh = p.size.y * 0.5f;
        for (int i = 0; i < p.cols; ++i)
            for (int j = 0; j < p.rows; ++j) {
                // `step` runs from centre to centre, and the grid is centred on the part: three
                // columns with a step of 2 lie at -2, 0 and 2, two columns at -1 and 1.
                float cu = (static_cast<float>(i) - static_cast<float>(p.cols - 1) * 0.5f) * p.step.x;
                float cv = (static_cast<float>(j) - static_cast<float>(p.rows - 1) * 0.5f) * p.step.y;
                Vec3 q[4];
                const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
                for (int k = 0; k < 4; ++k) {
                    setComp(q[k], u, cu + su[k] * w);
                    setComp(q[k], v, cv + sv[k] * hh);
                }
                poly(q, 4, axisVec(a, s));
            }
    }

    void plane() {
        const ModelPart& p = *p_;
        float w = p.size.x * 0.5f, l = p.size.z * 0.5f;
        Vec3 q[4] = {{-w, 0, -l}, {w, 0, -l}, {w, 0, l}, {-w, 0, l}};
        poly(q, 4, Vec3::up());
        // The back has its own vertices with the opposite normal, and poly() turns its triangles
        // to match.
        if (p.twoSided) poly(q, 4, -Vec3::up());
    }

    const ModelDesc& d_;
    ModelMesh& m_;
    const ModelPart* p_ = nullptr;
    Quat rot_;
    int mat_ = 0;
};

}  // namespace

// Reads the shared material file. A document without "materials" is valid and gives an empty list.
bool parseMaterials(std::string_view text, const std::string& file, std::vector<ModelMaterial>& out,
                    std::string& err) {
    Json doc;
    if (!parseDoc(text, file, doc, err)) return false;
    Reader r(file, err);
    if (!doc.is_object()) return r.fail("", "", "expected {\"materials\": {...}}");
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "materials" && it.key() != "comment")
            return r.fail("", "", "unknown top-level key '" + it.key() + "' (materials)");
    // Cleared after the top-level checks, so a document with a wrong key leaves the caller's list
    // as it was. An error inside a material can leave it partly filled.
    out.clear();
    return !doc.contains("materials") || r.materials(doc["materials"], out);
}

// Parses a model from text without touching the library. `out` is reset once the JSON is readable
// and is complete only when true is returned; its name stays empty for the caller to set.
bool parseModel(std::string_view text, const std::string& file, const std::vector<ModelMaterial>& shared,
                ModelDesc& out, std::string& err) {
    Json doc;
    if (!parseDoc(text, file, doc, err)) return false;
    out = ModelDesc{};
    out.file = file;
    return Reader(file, err).model(doc, shared, out);
}

// Returns the stored model, or reads, parses and stores it. On failure it returns null with a
// message in `err`. Failures aren't stored, so a corrected file loads at the next request.
std::shared_ptr<const ModelDesc> loadModel(const std::string& contentDir, std::string_view name,
                                           std::string& err) {
    // The name becomes part of a path, so separators and a leading dot are refused, which stops
    // names such as "../x". "materials" is refused because that file in the same folder is the
    // shared list, not a model.
    if (name.empty() || name.find_first_of("/\\") != std::string_view::npos || name.front() == '.' ||
        name == "materials") {
        err = "expected the name of a model in models/, got '" + std::string(name) + "'";
        return nullptr;
    }
    std::string file = "models/" + std::string(name) + ".json";
    std::string full = contentDir + "/" + file;
    Library& lib = library();
    if (auto it = lib.byPath.find(full); it != lib.byPath.end()) return it->second;
    std::string text;
    if (!readTextFile(full, text)) {
        err = "unknown model '" + std::string(name) + "' (no " + file + ")";
        return nullptr;
    }
    // The shared materials are read with every new model: a handful of lines, and an edit to them is
    // seen by the next model loaded.
    std::vector<ModelMaterial> shared;
    std::string sharedText;
    // A missing materials.json is no error: the model then has only its own materials. One that
    // exists but can't be parsed fails the load.
    if (readTextFile(contentDir + "/models/materials.json", sharedText) &&
        !parseMaterials(sharedText, "models/materials.json", shared, err))
        return nullptr;
    auto m = std::make_shared<ModelDesc>();
    if (!parseModel(text, file, shared, *m, err)) return nullptr;
    // The name is set before the model is stored, since from then on it is handed out as const and
    // shared.
    m->name = std::string(name);
    lib.byPath.emplace(std::move(full), m);
    lib.inOrder.push_back(m);
    return m;
}

// The reference stays valid, but loadModel may make the vector grow, so don't load a model while
// iterating over it.
const std::vector<std::shared_ptr<const ModelDesc>>& loadedModels() {
    return library().inOrder;
}

// Replaces the contents of `out` with the triangles of all parts, in order. The material and rim
// indices in `d` must be valid, as the parser leaves them.
void buildModelMesh(const ModelDesc& d, ModelMesh& out) {
    out.vertices.clear();
    out.indices.clear();
    Builder b(d, out);
    for (const ModelPart& p : d.parts)
        b.part(p);
    // A model can yield nothing, for instance a single sphere wholly below its floor. The bounds
    // are then a point at the origin instead of the inverted start values used below.
    if (out.vertices.empty()) {
        out.boundsMin = out.boundsMax = Vec3{};
    } else {
        Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
        for (const ModelVertex& v : out.vertices) {
            lo = {std::min(lo.x, v.pos[0]), std::min(lo.y, v.pos[1]), std::min(lo.z, v.pos[2])};
            hi = {std::max(hi.x, v.pos[0]), std::max(hi.y, v.pos[1]), std::max(hi.z, v.pos[2])};
        }
        out.boundsMin = lo, out.boundsMax = hi;
    }
    ++g_built;
}

namespace {
bool unturned(const ModelPart& p) {
    return p.rotate.x == 0 && p.rotate.y == 0 && p.rotate.z == 0;
}
// An unturned box lying within another, bigger unturned box (give or take a few centimetres): a
// bumper or an underside flush with a body, which nobody sees from far off.
bool insideAnotherBox(const ModelDesc& d, const ModelPart& p) {
    constexpr float kFlush = 0.05f;  // metres a part may stand proud of the box and still be hidden
    if (p.shape != PartShape::Box || !unturned(p)) return false;
    const Vec3 half = p.size * 0.5f;
    for (const ModelPart& o : d.parts) {
        if (&o == &p || o.shape != PartShape::Box || !unturned(o)) continue;
        // Only a strictly bigger box can hide this one, so of two equal boxes in the same place
        // neither removes the other.
        if (o.size.x * o.size.y * o.size.z <= p.size.x * p.size.y * p.size.z) continue;
        const Vec3 oh = o.size * 0.5f;
        // On each axis the distance between the centres plus this part's half size must stay
        // within the other's half size plus the margin. A box at z = 1.95 with half size 0.08
        // reaches 2.03, and a body at 0 with half size 2 allows 2.05, so it counts as hidden on
        // that axis.
        if (std::fabs(p.at.x - o.at.x) + half.x <= oh.x + kFlush &&
            std::fabs(p.at.y - o.at.y) + half.y <= oh.y + kFlush &&
            std::fabs(p.at.z - o.at.z) + half.z <= oh.z + kFlush)
            return true;
    }
    return false;
}
}  // namespace

// Drops small parts and coarsens the rest, leaving `d` unchanged. Far halves the side counts and
// drops parts under 0.2. Distant takes a third, drops parts under 0.6 and boxes hidden in others.
// Sparse takes a third, drops parts under 0.2 and also short thin ones.
ModelDesc simplifiedModel(const ModelDesc& d, Simplify level) {
    const bool third = level != Simplify::Far;  // a third of the sides round, not half
    const bool sparse = level == Simplify::Sparse;
    const float kSmall = level == Simplify::Distant ? 0.6f : 0.2f;  // metres: below this a part is a detail
    constexpr float kThin = 0.13f, kShort = 1.0f;  // sparse: a part this thin and short is a detail
    ModelDesc out;
    out.name = d.name + (sparse ? " (sparse)" : third ? " (distant)" : " (far)");
    out.file = d.file;
    // The whole list is copied, even if some materials end up unused, so the indices in the parts
    // stay valid.
    out.materials = d.materials;
    out.lights = d.lights;
    for (const ModelPart& src : d.parts) {
        ModelPart p = src;
        const ModelMaterial& m = d.materials[static_cast<size_t>(p.material)];
        // Glowing parts are kept at any size, so the lit points of a model don't vanish with its
        // details.
        const bool glows = m.emissive > 0 || m.nightGlow;
        if (level == Simplify::Distant && !glows && insideAnotherBox(d, src)) continue;
        float biggest = std::max({p.size.x, p.size.y, p.size.z});
        if (p.shape == PartShape::Cylinder || p.shape == PartShape::Wheel)
            biggest = std::max(p.size.x, p.size.y);
        // A grid of panels is judged as a whole: five columns 0.15 wide with a step of 0.5 span
        // 0.15 + 4 * 0.5 = 2.15, so small panes don't remove the row.
        if (p.shape == PartShape::Panels)
            biggest = std::max(p.size.x + p.step.x * static_cast<float>(p.cols - 1),
                               p.size.y + p.step.y * static_cast<float>(p.rows - 1));
        if (biggest < kSmall && !glows) continue;
        if (sparse && !glows) {
            // One piece's sides (a pane of a row of panels), smallest first; a round part's are its
            // diameter and length, a plane's its width and length.
            float e[3] = {p.size.x, p.size.y, p.size.z};
            int n = 3;
            if (p.shape == PartShape::Cylinder || p.shape == PartShape::Wheel || p.shape == PartShape::Panels)
                n = 2;
            if (p.shape == PartShape::Plane) e[1] = p.size.z, n = 2;
            std::sort(e, e + n);
            // Compares the two largest sides. A rod 0.1 thick and 0.8 long goes, while one 3 long
            // stays; a plate of 0.05 by 0.5 by 0.9 stays too, because its middle side isn't thin.
            if (e[n - 2] < kThin && e[n - 1] < kShort) continue;
        }
        p.bevel = 0;
        switch (p.shape) {
            case PartShape::Wheel:
                // A single cylinder replaces the three of a full wheel, in the part's main
                // material. Axis and taper have to be set, because a wheel ignores both fields
                // while a cylinder obeys them.
                p.shape = PartShape::Cylinder;
                p.axis = 'x';
                p.sides = third ? 4 : 8;
                p.flat = false;
                p.taper = 1;
                break;
            case PartShape::Cylinder:
                // A cylinder of 12 sides gets 4 or 6. The minimum keeps the shape solid and can
                // even raise a low count: 3 sides become 4 or 5.
                p.sides = third ? std::max(4, p.sides / 3) : std::max(5, p.sides / 2);
                break;
            case PartShape::Sphere:
                p.sides = third ? std::max(5, p.sides / 3) : std::max(6, p.sides / 2);
                p.rings = third ? std::max(2, p.rings / 3) : std::max(3, p.rings / 2);
                break;
            default:
                break;
        }
        out.parts.push_back(p);
    }
    // The fallback takes the original parts, with their bevels and full side counts.
    if (out.parts.empty()) out.parts = d.parts;  // all of it small: a pebble stays a pebble
    return out;
}

uint64_t modelMeshesBuilt() {
    return g_built;
}

}  // namespace zv
