#pragma once
// What the fuzz targets feed to the game: one input's bytes to one reader of untrusted data. The libFuzzer
// programs (libfuzzer_main.cpp, built with -DZV_FUZZ=ON) and the corpus replay test call the same entries.
// An entry returns normally on any input; a broken invariant aborts with a message, as a crash would.
#include <cstddef>
#include <cstdint>

namespace zv::fuzz {

// A scene or prefab file, loaded into a fresh engine with the game's content folder for its prefabs.
void sceneFile(const uint8_t* data, size_t size);
// content/build.json.
void buildList(const uint8_t* data, size_t size);
// An --input script, parsed and played to its end.
void inputScript(const uint8_t* data, size_t size);
// A replay file, read, written again and played as the frame's input.
void replayFile(const uint8_t* data, size_t size);
// The saved-progress file: the SQLite store opens these bytes as its file, then must save and read back.
void progressFile(const uint8_t* data, size_t size);

// The libFuzzer programs call this once: every input then runs in one engine, emptied between inputs, as
// building a physics world costs more than loading most inputs. Unset, every input gets a fresh engine.
void keepOneEngine();

struct Target {
    const char* name;  // the corpus folder: tests/fuzz_corpus/<name>
    void (*run)(const uint8_t* data, size_t size);
};
inline constexpr Target kTargets[] = {{"scene_file", sceneFile},
                                      {"build_list", buildList},
                                      {"input_script", inputScript},
                                      {"progress_file", progressFile},
                                      {"replay_file", replayFile}};

}  // namespace zv::fuzz
