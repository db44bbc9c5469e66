# Debian packages the game and its tests need, and a way to install the
# missing ones. Sourced by ./play and ./test.

GAME_PACKAGES=(cmake make g++ pkg-config liballegro4-dev libfreetype-dev libpng-dev fonts-comic-neue freepats x11-utils fontconfig)
TEST_PACKAGES=(libgtest-dev libbenchmark-dev xvfb libx11-dev libxtst-dev clang libclang-rt-14-dev valgrind dpkg-dev file desktop-file-utils lintian appstream groff-base)

ensure_packages() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# The Windows setup program (./package-windows), made with makensis.
WINDOWS_INSTALLER_PACKAGES=(nsis)
