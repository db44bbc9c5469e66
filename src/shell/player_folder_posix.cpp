// The player's own folder on POSIX: the launcher has made it and runs the
// installed game there (packaging/tiro-ao-balao.in).
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shell/catalogue.h"
#include "shell/platform.h"

extern char** environ;

namespace {

std::string folder_of(const std::string& path) { return path.substr(0, path.find_last_of('/')); }

// The folder of the running program, links resolved.
std::string program_folder() {
    std::vector<char> program(PATH_MAX);
    const ssize_t length = readlink("/proc/self/exe", program.data(), program.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= program.size()) return {};
    return folder_of(std::string(program.data(), static_cast<std::size_t>(length)));
}

bool is_folder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What `readlink -f` says of a link: the file it names with every link and
// dot resolved where the folder holding it is there, else the link's text.
std::string link_target(const std::string& link) {
    std::vector<char> target(PATH_MAX);
    const ssize_t length = readlink(link.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return link;
    const std::string text(target.data(), static_cast<std::size_t>(length));
    const std::string named = text[0] == '/' ? text : folder_of(link) + "/" + text;
    char* folder = realpath(folder_of(named).c_str(), nullptr);
    if (!folder) return text;
    const std::string resolved = std::string(folder) + named.substr(named.find_last_of('/'));
    std::free(folder);
    return resolved;
}

std::string formatted(const char* format, const std::string& first, const std::string& second = {}) {
    std::vector<char> text(
        static_cast<std::size_t>(std::snprintf(nullptr, 0, format, first.c_str(), second.c_str())) + 1);
    std::snprintf(text.data(), text.size(), format, first.c_str(), second.c_str());
    return text.data();
}

// As the launcher writes its texts: UTF-8 like every text here; a locale of
// another character set (pt_BR.ISO-8859-1, say) gets it in that one, with
// its accents; the C locale names no character set and gets the UTF-8
// itself, which every Debian terminal shows, rather than letters taken away.
// The player's locale is asked of the environment, not made the program's.
std::string for_the_locale(const std::string& text) {
    const locale_t player = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (!player) return text;
    const std::string charset = nl_langinfo_l(CODESET, player);
    freelocale(player);
    if (charset.empty() || charset == "UTF-8" || charset == "ANSI_X3.4-1968") return text;
    const iconv_t convert = iconv_open((charset + "//TRANSLIT").c_str(), "UTF-8");
    if (convert == reinterpret_cast<iconv_t>(-1)) return text;
    std::string in = text, out(text.size() * 4 + 16, '\0');
    char *from = in.data(), *to = out.data();
    std::size_t fromLeft = in.size(), toLeft = out.size();
    const bool whole = iconv(convert, &from, &fromLeft, &to, &toLeft) != static_cast<std::size_t>(-1);
    iconv_close(convert);
    if (!whole) return text;
    out.resize(out.size() - toLeft);
    return out;
}

// On standard error, and, started from the desktop's menu with no terminal
// to read it there, in a box, as the library shows the game's own messages.
void tell(const std::string& text) {
    std::fprintf(stderr, "%s\n", for_the_locale(text).c_str());
    const char* display = std::getenv("DISPLAY");
    if (isatty(STDERR_FILENO) || !display || !*display) return;
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&quiet, STDOUT_FILENO, STDERR_FILENO);
    // The box's text is UTF-8 in a UTF-8 locale, which every Debian system
    // has, whatever the player's.
    const char* argv[] = {"xmessage", "-xrm",   "*international: true", "-buttons", "OK:101", "-default",
                          "OK",       "-center", text.c_str(),            nullptr};
    std::vector<std::string> variables = {"LC_ALL=C.UTF-8"};
    for (char** variable = environ; *variable; ++variable) {
        if (std::string(*variable).rfind("LC_ALL=", 0) != 0) variables.push_back(*variable);
    }
    std::vector<char*> env;
    for (std::string& variable : variables) env.push_back(variable.data());
    env.push_back(nullptr);
    pid_t box = 0;
    if (posix_spawnp(&box, argv[0], &quiet, nullptr, const_cast<char* const*>(argv), env.data()) == 0) {
        waitpid(box, nullptr, 0);
    }
    posix_spawn_file_actions_destroy(&quiet);
}

}  // namespace

bool keeps_player_table_apart(std::optional<std::string>& fresh) {
    // Installed, the program and the game's data lie in folders of their own
    // under one prefix (Install.cmake); from the build, the data lie beside it.
    const std::string program = program_folder(), installed = "/" TIRO_PROGRAM_FOLDER;
    if (program.size() <= installed.size() ||
        program.compare(program.size() - installed.size(), installed.size(), installed) != 0) {
        return false;
    }
    const std::string data = program.substr(0, program.size() - installed.size()) + "/" TIRO_DATA_FOLDER;
    if (!is_folder(data)) return false;
    std::ifstream shipped(data + "/" + platform_path(path::HIGH_SCORES), std::ios::binary);
    fresh = shipped ? std::optional<std::string>(std::string(std::istreambuf_iterator<char>(shipped), {}))
                    : std::nullopt;
    return true;
}

bool start_without_table(const std::string& table) {
    std::vector<char> here(PATH_MAX);
    const std::string records =
        table[0] == '/' || !getcwd(here.data(), here.size()) ? table : std::string(here.data()) + "/" + table;
    struct stat st;
    const bool linked = lstat(records.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    tell(linked ? formatted(first_start::CANNOT_MAKE_LINKED, link_target(records), records)
                : formatted(first_start::CANNOT_MAKE, records));
    return false;
}
