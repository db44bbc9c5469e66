// The Windows build's files, read on Linux: the zip's game folder, the texts
// beside the program, the program's imports and resources, and its icon.
// Expected values are written out here, apart from the build's own.
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "icon_file.h"
#include "text_files.h"

namespace {

namespace fs = std::filesystem;

// A command's standard output, and its exit code when asked for.
std::string output_of(const std::string& command, int* code = nullptr) {
    FILE* pipe = popen(command.c_str(), "r");
    std::string text;
    char block[4096];
    for (std::size_t n; pipe && (n = fread(block, 1, sizeof block, pipe)) > 0;) text.append(block, n);
    const int status = pipe ? pclose(pipe) : -1;
    if (code) *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return text;
}

// Every regular file under `root`, relative to it.
std::set<std::string> files_under(const fs::path& root) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), root).string());
    }
    return files;
}

// The zip as a player unpacks it, removed with the object.
class UnpackedZip {
public:
    UnpackedZip() {
        char pattern[] = "/tmp/tiro-zip-XXXXXX";
        if (mkdtemp(pattern)) root = pattern;
        output_of("cd '" + root + "' && '" CMAKE_COMMAND "' -E tar xf '" WINDOWS_ZIP "'");
    }
    ~UnpackedZip() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path folder() const { return fs::path(root) / ZIP_FOLDER; }
    std::string root;
};

TEST(WindowsZip, HoldsTheGameFolderWithTheLinuxBuildsFiles) {
    const UnpackedZip zip;
    std::set<std::string> expected = {ZIP_FOLDER "/tiro-ao-balao.exe", ZIP_FOLDER "/LEIA-ME.txt",
                                      ZIP_FOLDER "/LICENSE.txt"};
    const std::set<std::string> linux = files_under(LINUX_GAME_DIR);
    for (const std::string& file : linux) {
        if (file.rfind("images/", 0) == 0 || file.rfind("sounds/", 0) == 0 || file.rfind("docs/", 0) == 0) {
            expected.insert(ZIP_FOLDER "/" + file);
        }
    }
    ASSERT_GT(expected.size(), 30u) << "the Linux build's pictures and sounds";
    EXPECT_EQ(files_under(zip.root), expected);
    // Byte for byte the files of the Linux build: one generator makes both.
    for (const std::string& file : expected) {
        const fs::path inside = fs::relative(file, ZIP_FOLDER);
        // The table as the generator made it: a game played from the Linux build rewrites its own.
        const fs::path linuxFile = inside == "docs/Register_File.dat" ? fs::path(FRESH_TABLE) : fs::path(LINUX_GAME_DIR) / inside;
        if (fs::exists(linuxFile)) {
            EXPECT_EQ(file_bytes((fs::path(zip.root) / file).string()), file_bytes(linuxFile.string())) << file;
        }
    }
}

// Notepad reads UTF-8 without a byte-order mark in the ANSI code page before
// Windows 10 1903, and so does Wine's.
const std::string kByteOrderMark = "\xEF\xBB\xBF";

TEST(WindowsZip, TextsBesideTheProgramAreMarkedUtf8AndEndTheirLinesWithCrLf) {
    const UnpackedZip zip;
    EXPECT_EQ(file_bytes((zip.folder() / "LICENSE.txt").string()), kByteOrderMark + with_crlf(file_bytes(LICENCE)));
    const std::string readme = file_bytes((zip.folder() / "LEIA-ME.txt").string());
    ASSERT_EQ(readme.substr(0, 3), kByteOrderMark);
    for (std::size_t at = readme.find('\n'); at != std::string::npos; at = readme.find('\n', at + 1)) {
        ASSERT_TRUE(at > 0 && readme[at - 1] == '\r') << "a bare line feed at byte " << at;
    }
    EXPECT_EQ(readme.find("Tiro ao Balão " PROJECT_VERSION " para Windows\r\n"), 3u);
    // The zip's: unpack it and play, nothing to install.
    EXPECT_NE(readme.find("Descompacte o arquivo .zip em qualquer pasta e abra tiro-ao-balao.exe."),
              std::string::npos);
    EXPECT_EQ(readme.find("Desinstalar"), std::string::npos);
    EXPECT_NE(readme.find("%APPDATA%\\TiroAoBalao\\docs\\Register_File.dat"), std::string::npos);
}

// ---------------------------------------------------------------- the program

const std::string kProgram = TIRO_WINDOWS_BUILD "/game/tiro-ao-balao.exe";

TEST(WindowsProgram, Is64BitAndImportsOnlyDllsOfWindowsItself) {
    const std::string headers = output_of(MINGW_OBJDUMP " -p '" + kProgram + "'");
    EXPECT_NE(headers.find("file format pei-x86-64"), std::string::npos);
    EXPECT_NE(headers.find("(Windows GUI)"), std::string::npos) << "a console would open beside the window";
    // Every one of these comes with Windows; none comes with the compiler or Allegro.
    const std::set<std::string> system = {"kernel32.dll", "user32.dll", "gdi32.dll",  "advapi32.dll",
                                          "shell32.dll",  "ole32.dll",  "winmm.dll",  "ddraw.dll",
                                          "dsound.dll",   "dinput.dll", "dxguid.dll", "comdlg32.dll",
                                          "msvcrt.dll"};
    std::set<std::string> imported;
    std::istringstream lines(headers);
    for (std::string line; std::getline(lines, line);) {
        const std::string label = "DLL Name: ";
        const std::size_t at = line.find(label);
        if (at == std::string::npos) continue;
        std::string dll = line.substr(at + label.size());
        std::transform(dll.begin(), dll.end(), dll.begin(), [](unsigned char c) { return std::tolower(c); });
        imported.insert(dll);
    }
    EXPECT_TRUE(imported.count("kernel32.dll")) << headers;
    for (const std::string& dll : imported) EXPECT_TRUE(system.count(dll)) << dll << " is not part of Windows";
}

// The program ships without its symbol table; the build keeps it beside, so
// that the offsets of a backtrace of the shipped program name the library's
// functions, static ones included (the zip's listing above holds no more).
TEST(WindowsProgram, ShipsStrippedWithItsSymbolsKeptInTheBuildTree) {
    EXPECT_NE(output_of(MINGW_OBJDUMP " -t '" + kProgram + "'").find("no symbols"), std::string::npos);
    const std::string symbols = output_of(MINGW_NM " '" TIRO_WINDOWS_BUILD "/symbols/tiro-ao-balao.exe.debug'");
    for (const char* function : {" t wnd_thread_proc", " T _win_input_register_event", " T install_mouse"}) {
        EXPECT_NE(symbols.find(function), std::string::npos) << function;
    }
}

// The value of a version-information string: the key in UTF-16, its
// terminator, padding to four bytes, then the value up to its terminator.
std::string version_value(const std::string& program, const std::string& key) {
    std::string pattern;
    for (char c : key + '\0') pattern += {c, '\0'};
    std::size_t at = program.find(pattern);
    if (at == std::string::npos) return "(none)";
    at = (at + pattern.size() + 3) / 4 * 4;
    std::string value;
    for (; at + 1 < program.size(); at += 2) {
        const unsigned unit = static_cast<unsigned char>(program[at]) | static_cast<unsigned char>(program[at + 1]) << 8;
        if (unit == 0) break;
        if (unit < 0x80) {
            value += static_cast<char>(unit);
        } else {  // the Latin letters of the texts here: two bytes of UTF-8
            value += static_cast<char>(0xC0 | unit >> 6);
            value += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return value;
}

TEST(WindowsProgram, CarriesItsIconVersionInformationAndManifest) {
    const std::string resources = output_of(MINGW_OBJDUMP " -p '" + kProgram + "'");
    // The icon group under the name Allegro gives its window, holding six images
    // (its directory: 6 bytes, then 14 a picture).
    ASSERT_NE(resources.find(": ALLEGRO_ICON, Value: "), std::string::npos) << resources;
    const std::size_t leaf = resources.find("Leaf: ", resources.find("ALLEGRO_ICON"));
    ASSERT_NE(leaf, std::string::npos);
    EXPECT_EQ(resources.substr(resources.find("Size: ", leaf), 16), "Size: 0x00005a, ") << "six icon images";

    const std::string program = file_bytes(kProgram);
    EXPECT_EQ(version_value(program, "ProductName"), "Tiro ao Balão");
    EXPECT_EQ(version_value(program, "FileDescription"), "Tiro ao Balão");
    EXPECT_EQ(version_value(program, "ProductVersion"), PROJECT_VERSION);
    EXPECT_EQ(version_value(program, "FileVersion"), PROJECT_VERSION);
    EXPECT_EQ(version_value(program, "CompanyName"), "Desenvolvedores do Tiro ao Balão");
    EXPECT_EQ(version_value(program, "LegalCopyright"), "Copyright (c) 2026 Desenvolvedores do Tiro ao Balão");
    EXPECT_EQ(version_value(program, "OriginalFilename"), "tiro-ao-balao.exe");

    const std::size_t begin = program.find("<assembly"), end = program.find("</assembly>");
    ASSERT_TRUE(begin != std::string::npos && end != std::string::npos && begin < end) << "no manifest";
    const std::string manifest = program.substr(begin, end - begin);
    EXPECT_NE(manifest.find(R"(level="asInvoker")"), std::string::npos);
    EXPECT_NE(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos) << "Windows 10 and 11";
    EXPECT_EQ(manifest.find("dpiAware"), std::string::npos) << "Windows is to enlarge the window";
}

// ---------------------------------------------------------------- the icon

// A PNG as straight RGBA bytes.
std::vector<std::uint8_t> rgba_of_png(const std::string& file, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return pixels;
}

TEST(WindowsIcon, TheDesktopBalloonAtEverySizeWindowsShows) {
    const std::string icon = TIRO_WINDOWS_BUILD "/native/icons/tiro-ao-balao.ico";
    EXPECT_EQ(file_bytes(icon), file_bytes(LINUX_ICON_DIR "/tiro-ao-balao.ico")) << "one generator makes both";
    const std::vector<IconImage> images = read_icon_file(icon);
    std::vector<int> sizes;
    for (const IconImage& image : images) {
        sizes.push_back(image.width);
        EXPECT_EQ(image.width, image.height);
        EXPECT_EQ(image.bitCount, 32) << image.width << ": with its alpha channel";
        EXPECT_EQ(image.png(), image.width == 256) << image.width << ": a bitmap below 256, a PNG at 256";
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 256}));
    ASSERT_EQ(images.size(), 6u);
    // The largest is the 256-pixel PNG of the Linux desktop; the 48-pixel
    // bitmap holds the pixels of the 48-pixel one.
    const std::string png256 = LINUX_ICON_DIR "/hicolor/256x256/apps/tiro-ao-balao.png";
    EXPECT_EQ(std::string(images[5].bytes.begin(), images[5].bytes.end()), file_bytes(png256));
    int width = 0, height = 0;
    const std::vector<std::uint8_t> png48 =
        rgba_of_png(LINUX_ICON_DIR "/hicolor/48x48/apps/tiro-ao-balao.png", width, height);
    ASSERT_EQ(width, 48);
    const std::vector<std::uint32_t> bitmap48 = images[3].argb();
    ASSERT_EQ(bitmap48.size(), 48u * 48u);
    int opaque = 0;
    for (std::size_t p = 0; p < bitmap48.size(); ++p) {
        const std::uint8_t* q = &png48[p * 4];
        const std::uint32_t alpha = bitmap48[p] >> 24;
        ASSERT_EQ(alpha, q[3]) << "alpha of pixel " << p;
        if (alpha == 0) continue;
        ++opaque;
        ASSERT_EQ(bitmap48[p] & 0xffffffu, std::uint32_t(q[0]) << 16 | q[1] << 8 | q[2]) << "colour of pixel " << p;
    }
    EXPECT_GT(opaque, 48 * 48 / 4) << "a balloon, not an empty square";
}

// ---------------------------------------------------------------- Allegro's source

// Without a network the fetch says where it failed and why, and fails.
TEST(WindowsAllegroSource, AnArchiveOutOfReachIsSaidSo) {
    char pattern[] = "/tmp/tiro-fetch-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const std::string download = pattern;
    int code = -1;
    const std::string said = output_of("unshare -n true 2>/dev/null && unshare -n '" FETCH_ALLEGRO "' 4.4.3.1 '" +
                                           download + "' 2>&1",
                                       &code);
    if (said.empty() && code != 0) {
        fs::remove_all(download);
        GTEST_SKIP() << "a process without a network needs unshare -n, which this user may not do";
    }
    EXPECT_EQ(code, 1) << said;
    EXPECT_NE(said.find("fetch-allegro: Debian's source archive cannot be reached"), std::string::npos) << said;
    // Its apt sources are source copies of the machine's: no binary ones.
    int sources = 0;
    for (const auto& entry : fs::directory_iterator(download + "/apt/sources.list.d")) {
        const std::string text = file_bytes(entry.path().string());
        ++sources;
        EXPECT_EQ(text.find("Types: deb\n"), std::string::npos) << entry.path();
        EXPECT_EQ(text.find("\ndeb "), std::string::npos) << entry.path();
    }
    EXPECT_GT(sources, 0);
    fs::remove_all(download);
}

}  // namespace
