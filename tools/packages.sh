# Debian packages the game and its tests need, and a way to install the
# missing ones. Sourced by ./play, ./test and ./package-windows. debian/control
# declares the same build and test packages (a test compares them).

GAME_PACKAGES=(cmake make g++ pkgconf dpkg-dev liballegro4-dev libfreetype-dev libpng-dev fonts-comic-neue freepats x11-utils fontconfig po4a)
TEST_PACKAGES=(libgtest-dev libbenchmark-dev xvfb libx11-dev libxtst-dev clang libclang-rt-14-dev valgrind dpkg-dev file desktop-file-utils lintian appstream groff-base acl)
# The package tests: Debian's own build of the source package (in a copy of
# the tree that git lists, without network), the hardening check of the
# program, and the tools they compare the packages with.
TEST_PACKAGES+=(build-essential debhelper devscripts git binutils)
# The locales some tests compile (a Brazilian one in ISO-8859-1), man for the
# translated manual page, and setxkbmap for a Brazilian keyboard.
TEST_PACKAGES+=(locales man-db x11-xkb-utils)
# The Windows program, zip and setup program (./package-windows): the cross
# compilers, patch for Allegro's Windows build, and makensis.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev patch nsis)
# Its tests (./test): the program under Wine, and 7-Zip, which reads what the
# setup program carries.
WINDOWS_TEST_PACKAGES=(wine wine64 7zip)
# The web page (./package-web): Debian's emscripten, whose ports (fetched
# from elsewhere) the build never uses, and Python for --serve.
WEB_PACKAGES=(emscripten python3)
# Its tests (./test): the page in Debian's headless Chromium, driven through
# the DevTools protocol.
WEB_TEST_PACKAGES=(chromium python3-websocket)

# The packages of those named that are not installed, in $missing.
find_missing() {
    local package
    missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
    done
}

ensure_packages() {
    local missing
    find_missing "$@"
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}
