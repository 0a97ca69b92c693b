/*
 * Builds a directory path one component at a time, stopping with a reason at the first level that
 * cannot be made.
 */
#include "platform/store/data_dir.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace zv {

bool makeDataDir(const std::string& dir, std::string& error) {
    std::filesystem::path sofar;
    for (const std::filesystem::path& part : std::filesystem::path(dir)) {
        sofar /= part;
        // A trailing slash yields an empty last part, and the root needs no creating.
        if (part.empty() || part == sofar.root_path()) continue;
        const std::string p = sofar.string();
        if (::mkdir(p.c_str(), 0700) == 0) {
            ::chmod(p.c_str(), 0700);  // mkdir's mode passed through the umask, which may have taken more
            continue;
        }
        // Saved at once, since stat may overwrite errno.
        const int err = errno;
        struct stat st;
        if (err == EEXIST && ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        error = p + ": " + std::strerror(err == EEXIST ? ENOTDIR : err);
        return false;
    }
    return true;
}

}  // namespace zv
