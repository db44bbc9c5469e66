#include "scores/high_score_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>

#include "shell/catalogue.h"

bool Read_Recordes(HighScoreTable& table) {
    std::ifstream file(platform_path(path::HIGH_SCORES));
    if (!file) return false;
    // Every extraction skips whitespace first, so line ends of either kind,
    // blank lines and blanks between the fields do not matter. A failed read
    // fails all the later ones too, so one test at the end covers all 110.
    for (HighScoreEntry& entry : table.entry) {
        for (char& c : entry.name) file >> c;
        file >> entry.score;
    }
    const bool read = !file.fail();
    file.close();
    return read;
}

int Find_Place(const HighScoreTable& table, int score) {
    for (int i = 0; i < 10; ++i) {
        if (table.entry[i].score < score) return i;
    }
    return 15;
}

namespace {

void append_line(std::string& text, const char name[10], std::int32_t score) {
    text.append(name, 10);
    text += std::to_string(score);
    text += '\n';
}

bool write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Without this the rename itself may not survive a power cut.
void sync_folder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Puts `bytes` in place of the file at `target` so that, whatever fails or
// crashes midway, the file holds either all the old bytes or all the new ones.
// The new file is made under a fresh random name beside the old one (rename
// only replaces atomically within one file system) and synced before it
// replaces the old. On failure the half-made file is removed.
void replace_file(const std::string& target, const std::string& bytes) {
    const std::string::size_type slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);
    std::string temporary = target + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return;
    // mkstemp makes the file private to its owner; keep the old file's access.
    struct stat old;
    if (stat(target.c_str(), &old) == 0) fchmod(fd, old.st_mode & 07777);
    bool done = write_all(fd, bytes) && fsync(fd) == 0;
    done = close(fd) == 0 && done;
    done = done && rename(temporary.c_str(), target.c_str()) == 0;
    if (!done) {
        unlink(temporary.c_str());
        return;
    }
    sync_folder(folder);
}

}  // namespace

void Write_Recordes(const HighScoreTable& table, int place, char newName[10], int length, int score) {
    for (int k = length; k < 10; ++k) newName[k] = '.';
    std::string text;
    for (int i = 0; i < place; ++i) append_line(text, table.entry[i].name, table.entry[i].score);
    append_line(text, newName, score);
    for (int i = place; i < 9; ++i) append_line(text, table.entry[i].name, table.entry[i].score);
    // A failure is not reported: the screen shows the new table either way,
    // and the old file is left as it was.
    replace_file(platform_path(path::HIGH_SCORES), text);
}
