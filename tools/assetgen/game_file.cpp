/*
 * Writes whole files and creates folders for the generator, with failures ending in stop, which
 * reports the path and exits.
 */
#include "game_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "shell/catalogue.h"
#include "shell/platform.h"

namespace {

[[noreturn]] void stop(const std::string& path, const std::string& reason) {
    std::fprintf(stderr, "assetgen: cannot write %s: %s\n", path.c_str(), reason.c_str());
    std::exit(1);
}

}  // namespace

void write_file(const std::string& path, const Bytes& bytes) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) stop(path, std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // Saved at once, since fclose may overwrite errno.
    int error = written ? 0 : errno;
    // Closing flushes the last buffered bytes: a full disk often shows only here.
    if (std::fclose(out) != 0 && error == 0) error = errno;
    if (!written || error != 0) {
        // Removal comes after closing, because Windows refuses to delete an open file, and before
        // stop, which never returns.
        std::remove(path.c_str());
        // EIO supplies a reason when a short write left errno at 0.
        stop(path, std::strerror(error != 0 ? error : EIO));
    }
}

void write_game_file(const std::string& gameDir, const char* stored, const Bytes& bytes) {
    write_file(gameDir + "/" + platform_path(stored), bytes);
}

void make_folder(const std::string& path) {
    std::error_code error;
    // The error_code form reports failure without throwing; an existing folder is no error.
    std::filesystem::create_directories(path, error);
    if (error) stop(path, error.message());
}
