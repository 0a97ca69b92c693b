#pragma once
// Game objects, transforms, components and weak references between them.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/math/math.h"
#include "platform/object/handle.h"

namespace zv {

class Object;
class Component;
class Engine;
class Collider;
struct Collision;
struct ComponentType;
class Seq;

Object* resolveObject(Handle h);
Component* resolveComponent(Handle h);

// Weak reference to an object or a component: reads as missing once the target is destroyed.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p);  // NOLINT: taking a handle of a live target is the common case

    T* get() const;
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return h_ == o.h_; }
    Handle handle() const { return h_; }
    void setHandle(Handle h) { h_ = h; }

  private:
    Handle h_;
};

enum class Space { Self, World };

class Transform {
  public:
    explicit Transform(Object* owner) : owner_(owner) {}

    Object& object() const { return *owner_; }

    Vec3 position() const;
    void setPosition(Vec3 p);
    Vec3 localPosition() const { return localPos_; }
    void setLocalPosition(Vec3 p);
    Quat rotation() const;
    void setRotation(Quat q);
    Quat localRotation() const { return localRot_; }
    void setLocalRotation(Quat q);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 e) { setRotation(Quat::euler(e)); }
    Vec3 localEulerAngles() const { return localRot_.eulerAngles(); }
    void setLocalEulerAngles(Vec3 e) { setLocalRotation(Quat::euler(e)); }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);
    Vec3 lossyScale() const;

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }

    void translate(Vec3 d, Space space = Space::Self);
    void rotate(Vec3 eulerDeg, Space space = Space::Self);
    void rotate(Vec3 axis, float deg, Space space = Space::Self);
    void rotateAround(Vec3 point, Vec3 axis, float deg);
    void lookAt(Vec3 target, Vec3 up = Vec3::up());

    Vec3 transformPoint(Vec3 local) const;
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 inverseTransformDirection(Vec3 world) const { return rotation().inverse() * world; }

    Transform* parent() const;
    // Keeps the world placement unless told otherwise.
    void setParent(Transform* parent, bool worldPositionStays = true);
    size_t childCount() const { return children_.size(); }
    Transform& child(size_t i) const;
    Transform* find(std::string_view path) const;  // "A/B" below this transform
    Transform& root();

    // Bumped by every change of this transform's placement; physics uses it to see moved bodies.
    uint32_t version() const { return version_; }
    // Placement changes of every transform in the process; physics skips its scan while it stays put.
    static uint64_t changeCount() { return changes_; }

  private:
    friend class Object;
    friend class Engine;
    void touch();

    Object* owner_;
    Object* parent_ = nullptr;
    std::vector<Object*> children_;
    Vec3 localPos_;
    Quat localRot_;
    Vec3 localScale_ = Vec3::one();
    uint32_t version_ = 0;
    inline static uint64_t changes_ = 0;
};

// Which lifecycle phases a component type overrides; the frame loop only visits those.
enum Phase : uint32_t {
    kPhaseUpdate = 1,
    kPhaseFixed = 2,
    kPhaseLate = 4,
    kPhaseGui = 8,
    // The contact callbacks made every step: physics calls only the components that have them.
    kPhaseTriggerStay = 16,
    kPhaseCollisionStay = 32,
};

class Component {
  public:
    Component() = default;
    Component(const Component&) = default;  // instantiate copies fields, then the engine rebinds identity
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    Object& object() const { return *object_; }
    Transform& transform() const;
    const std::string& name() const;
    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    bool isActiveAndEnabled() const;
    bool destroyed() const { return destroyed_; }
    Handle handle() const { return handle_; }
    const ComponentType* type() const { return type_; }
    uint32_t phases() const { return phases_; }  // the Phase bits of its type

    template <class T>
    T* getComponent() const;

    // Lifecycle, called by the engine.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void fixedUpdate() {}
    virtual void lateUpdate() {}
    virtual void onGUI() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

    // Contacts; also delivered to disabled components.
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onCollisionEnter(Collision&) {}
    virtual void onCollisionStay(Collision&) {}
    virtual void onCollisionExit(Collision&) {}

    // Timed sequences: the part before the first wait runs inside this call.
    void startSequence(Seq seq);
    void stopAllSequences();
    // Delayed and repeating calls of a registered handler by name; a period of 0 runs once.
    void invoke(std::string_view method, float delay);
    void invokeRepeating(std::string_view method, float delay, float period);
    void cancelInvoke();
    bool isInvoking() const;

  private:
    friend class Object;
    friend class Engine;
    Object* object_ = nullptr;
    Handle handle_;
    const ComponentType* type_ = nullptr;
    uint32_t phases_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;
};

template <class T>
constexpr uint32_t phasesOf() {
    uint32_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::update), decltype(&Component::update)>) m |= kPhaseUpdate;
    if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), decltype(&Component::fixedUpdate)>)
        m |= kPhaseFixed;
    if constexpr (!std::is_same_v<decltype(&T::lateUpdate), decltype(&Component::lateUpdate)>)
        m |= kPhaseLate;
    if constexpr (!std::is_same_v<decltype(&T::onGUI), decltype(&Component::onGUI)>) m |= kPhaseGui;
    if constexpr (!std::is_same_v<decltype(&T::onTriggerStay), decltype(&Component::onTriggerStay)>)
        m |= kPhaseTriggerStay;
    if constexpr (!std::is_same_v<decltype(&T::onCollisionStay), decltype(&Component::onCollisionStay)>)
        m |= kPhaseCollisionStay;
    return m;
}

class Object {
  public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object();

    // A new active root object in the current scene.
    static Object* create(std::string name);

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void setLayer(int l) { layer_ = l; }
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool a);
    bool persistent() const { return persistent_; }
    void setPersistent(bool p) { persistent_ = p; }
    bool destroyed() const { return destroyed_; }
    Handle handle() const { return handle_; }
    // "Parent/Child/Name" from the scene root.
    std::string path() const;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    template <class T>
    T* addComponent() {
        auto c = std::make_unique<T>();
        T* raw = c.get();
        attach(std::move(c), phasesOf<T>(), typeid(T));
        return raw;
    }
    // Adds a component created elsewhere (scene loader, instantiate).
    Component* addComponent(std::unique_ptr<Component> c, uint32_t phases, const ComponentType* type);

    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* p = dynamic_cast<T*>(c.get())) return p;
        return nullptr;
    }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Calls the handler of that name on every component of this object that registers one.
    // Returns whether any component had it.
    bool sendMessage(std::string_view method, int arg = 0);

    // Components with a stay callback that joined any object so far: physics keeps who hears stays while it
    // holds.
    static uint64_t stayListenersAdded() { return stayListenersAdded_; }

    // The order objects were made in, which is the engine's order of them: an earlier object's is
    // smaller.
    uint64_t serial() const { return serial_; }

  private:
    friend class Engine;
    friend class Transform;
    friend class Component;
    Object();
    void attach(std::unique_ptr<Component> c, uint32_t phases, const std::type_info& ti);
    void refreshActive(bool parentActive);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // becomes true when the engine wakes the object
    bool persistent_ = false;
    bool destroyed_ = false;
    bool live_ = false;  // woken by the engine; before that no lifecycle calls are made
    Handle handle_;
    Transform transform_{this};
    std::vector<std::unique_ptr<Component>> components_;
    inline static uint64_t stayListenersAdded_ = 0;
    inline static uint64_t serials_ = 0;
    uint64_t serial_ = ++serials_;
};

template <class T>
Ref<T>::Ref(T* p) {
    if (!p) return;
    if constexpr (std::is_base_of_v<Object, T>)
        h_ = p->handle();
    else
        h_ = static_cast<const Component*>(p)->handle();
}

template <class T>
T* Ref<T>::get() const {
    if constexpr (std::is_base_of_v<Object, T>) {
        return resolveObject(h_);
    } else {
        return static_cast<T*>(resolveComponent(h_));
    }
}

template <class T>
T* Component::getComponent() const {
    return object_->getComponent<T>();
}

template <class T>
T* Object::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* p = getComponent<T>()) return p;
    for (Object* ch : transform_.children_)
        if (auto* p = ch->getComponentInChildren<T>(includeInactive)) return p;
    return nullptr;
}

template <class T>
void Object::getComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
        if (!c->destroyed_)
            if (auto* p = dynamic_cast<T*>(c.get())) out.push_back(p);
    for (Object* ch : transform_.children_)
        ch->getComponentsInChildren(out, includeInactive);
}

// Scene queries: active objects only.
Object* find(std::string_view name);
Object* findWithTag(std::string_view tag);
void findAllWithTag(std::string_view tag, std::vector<Object*>& out);
// "Root/Child/Name" from a scene root, active or not.
Object* findByPath(std::string_view path);
template <class T>
T* findObjectOfType();

// Destroy at the end of this frame, or after a delay of game time.
void destroy(Object* o, float delay = 0);
void destroy(Component* c);
// Deep copy; the copy's components wake at once. References inside the copy point into the copy.
Object* instantiate(Object& original, Transform* parent = nullptr);
Object* instantiate(Object& original, Vec3 position, Quat rotation, Transform* parent = nullptr);
// Survives scene loads (root objects only).
void dontDestroyOnLoad(Object* o);

}  // namespace zv

#include "platform/object/engine.h"

namespace zv {
// Shows or hides a referenced object; a missing reference is left alone.
inline void setActive(const Ref<Object>& r, bool a) {
    if (Object* o = r.get()) o->setActive(a);
}
template <class T>
inline void setEnabled(const Ref<T>& r, bool e) {
    if (T* c = r.get()) c->setEnabled(e);
}
}  // namespace zv
