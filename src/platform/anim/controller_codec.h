#pragma once
// A component field naming an animation controller: the file is read (or shared) as the scene loads.
#include <string>

#include "platform/anim/animation.h"
#include "platform/scene/registry.h"

namespace zv {

template <>
struct FieldCodec<AnimControllerRef> {
    static inline bool read(const Value& v, AnimControllerRef& out, LoadContext& ctx, std::string& err) {
        if (v.kind == Value::Null) {
            out = {};
            return true;
        }
        std::string name;
        if (!FieldCodec<std::string>::read(v, name, ctx, err)) return false;
        auto c = loadAnimController(ctx.contentDir, name, err);
        if (!c) return false;
        out.name = std::move(name);
        out.data = std::move(c);
        return true;
    }
    static inline std::string print(const AnimControllerRef& r) { return r.name; }
};

}  // namespace zv
