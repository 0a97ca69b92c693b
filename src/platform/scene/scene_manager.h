#pragma once
// The build list, scene files, prefabs and scene loading.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

class Object;
class Transform;
class Engine;

struct SceneEntry {
    int index = 0;
    std::string name;
    std::string file;  // relative to the content directory
    std::vector<std::string> aliases;
};

class BuildList {
  public:
    // Reads content/build.json; false with a message naming the file and the entry on bad data.
    bool load(const std::string& contentDir, std::string& err);
    // The same from the file's text; `label` names it in messages.
    bool parse(const std::string& text, const std::string& label, std::string& err);
    const SceneEntry* byName(std::string_view nameOrAlias) const;
    const SceneEntry* byIndex(int index) const;
    const std::vector<SceneEntry>& scenes() const { return scenes_; }
    int bootIndex() const { return boot_; }
    void add(SceneEntry e) { scenes_.push_back(std::move(e)); }

  private:
    std::vector<SceneEntry> scenes_;
    int boot_ = 0;
};

// Builds the objects of a scene or prefab file (JSON text) under `parent` (or as roots), resolving
// references inside it. Returns the roots it created, already live. On bad data returns false and sets
// `err` to a message naming the file, the object path and the field; nothing of the file is left behind.
bool loadSceneText(const std::string& text, const std::string& fileLabel, const std::string& contentDir,
                   std::vector<Object*>& roots, std::string& err);

class SceneManager {
  public:
    SceneManager(Engine& engine, BuildList list, std::string contentDir);
    ~SceneManager();

    static SceneManager& current();

    // Requests a load at the end of the frame. Unknown scenes are reported through error().
    void loadScene(int buildIndex);
    void loadScene(std::string_view name);
    // Loads at once (start-up, tests).
    bool loadNow(const SceneEntry& e, std::string& err);
    void applyPendingLoad();

    int activeIndex() const { return active_ ? active_->index : -1; }
    const std::string& activeName() const;
    const BuildList& buildList() const { return list_; }
    const std::string& contentDir() const { return contentDir_; }

    // A prefab from content/prefabs/NAME.json, instantiated live.
    Object* instantiatePrefab(std::string_view name, std::string& err);

    // The first load failure (bad scene file, unknown scene); the runner exits with it.
    const std::optional<std::string>& error() const { return error_; }

  private:
    Engine& engine_;
    BuildList list_;
    std::string contentDir_;
    const SceneEntry* active_ = nullptr;
    const SceneEntry* pending_ = nullptr;
    std::optional<std::string> error_;
};

bool readTextFile(const std::string& path, std::string& out);

// "prefabs/NAME.json" for a plain prefab name; false for an empty name or one with a path separator or a
// control character, which could reach a file outside the prefabs folder.
bool prefabFile(std::string_view name, std::string& file);

}  // namespace zv
