#pragma once
// The persistent key-value store: int / float / text values under case-sensitive keys.
// Reads and writes hit memory at once; commitFrame() persists the frame's writes in one go.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zv {

// One stored value, as forEach shows it.
struct StoreEntry {
    enum Kind { Int, Float, Text };
    std::string_view key;
    Kind kind;
    int i;
    float f;
    std::string_view s;
};

class Store {
  public:
    virtual ~Store() = default;

    virtual bool hasKey(std::string_view key) const = 0;
    virtual int getInt(std::string_view key, int def = 0) const = 0;
    virtual void setInt(std::string_view key, int v) = 0;
    virtual float getFloat(std::string_view key, float def = 0.0f) const = 0;
    virtual void setFloat(std::string_view key, float v) = 0;
    virtual std::string getString(std::string_view key, std::string_view def = {}) const = 0;
    virtual void setString(std::string_view key, std::string_view v) = 0;
    virtual void deleteKey(std::string_view key) = 0;
    virtual void deleteAll() = 0;
    // Every stored value, in key order.
    virtual void forEach(const std::function<void(const StoreEntry&)>& fn) const = 0;
    // Commits pending writes now.
    virtual void save() = 0;
    // Called by the frame loop at the end of every frame; commits what the frame wrote.
    virtual void commitFrame() { save(); }
};

// Memory only: for tests.
std::unique_ptr<Store> makeMemoryStore();

// Commits a store skips between tries while its file cannot be opened or written (about 3 s at 60 frames/s).
constexpr int kStoreRetryFrames = 180;

// SQLite file at `path` (created owner-only when missing). A file that is not a database or fails its
// check is moved aside to `path + ".corrupt-<n>"`, one log line says so, and the store starts empty.
// Any other failure (no space, no permission, an I/O error) leaves the file as it is: the store plays
// from memory, says so once, tries again every kStoreRetryFrames commits, and then saves what was
// written meanwhile over the file's keys. Never null.
std::unique_ptr<Store> openSqliteStore(const std::string& path);

}  // namespace zv
