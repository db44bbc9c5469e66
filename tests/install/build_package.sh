#!/usr/bin/env bash
# Builds the game's Debian packages for the package tests to check and
# compare, once for all of them: the build tree's own, and two more made away
# from the checkout, as someone else would make them:
#   build_package.sh here BUILD RESULTS
#       cpack in the build tree BUILD; RESULTS gets the .deb.
#   build_package.sh cpack SOURCE RESULTS UMASK [played]
#       a clone in a folder of its own, made and built with docs/building.md's
#       commands under UMASK (0002 or 0022); RESULTS gets the .deb and that
#       umask. With "played", a record is first written into the table of the
#       built game folder, as a game started from there would write it, and
#       the tree is installed too: RESULTS also gets the installed table.
#   build_package.sh dh SOURCE RESULTS
#       the upstream tarball and, unpacked from it, the tree that
#       dpkg-buildpackage -us -uc builds without network, running the suite's
#       quick part as debian/rules has it; RESULTS gets the .deb, the .dsc,
#       the .changes, the build's log and lintian's report.
# They are made as a player or packager would make them on a machine of
# their own, whatever environment the suite runs in: a package build that
# runs the suite exports its compiler flags, its build options and a HOME of
# its own, which would otherwise reach the builds made here.
# Their tree is the one in SOURCE as it stands (the files git lists, edits
# not yet committed included), so a change is tested before it is committed.
# Nothing is written into SOURCE; they build in a temporary folder, removed
# at the end. Exits 77 (skipped) when a tool it needs is missing, or SOURCE is
# not a git checkout (a package build running the suite).
set -euo pipefail
[ -n "${TIRO_PACKAGE_ENVIRONMENT:-}" ] ||
    exec env -i TIRO_PACKAGE_ENVIRONMENT=clean PATH="$PATH" HOME="${HOME:-/nonexistent}" \
        ${TMPDIR:+TMPDIR="$TMPDIR"} bash "$0" "$@"
mode=$1 source=$2 results=$3

rm -rf "$results"
mkdir -p "$results"

# The reason goes to RESULTS/skipped too, for the tests of the package.
skip() {
    echo "skipped: $1"
    echo "$1" >"$results/skipped"
    exit 77
}

if [ "$mode" = here ]; then
    cpack -G DEB --config "$2/CPackConfig.cmake" -B "$results"
    exit 0
fi

command -v git >/dev/null || skip "git is not installed (./test installs it)"
git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
    skip "$source is not a git checkout: the copy is made of the files git lists"

work=$(mktemp -d "${TMPDIR:-/tmp}/tiro package XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM

# The tree as a tarball, every file readable and writable by all (as git
# leaves them before the umask): unpacked without --same-permissions, the
# umask then gives each file the mode a checkout under it would. Paths under
# EXCLUDED, if given, are left out.
snapshot() { # TARBALL PREFIX [EXCLUDED]
    (cd "$source" && git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do
            case $file in "${3:-/}"/*) continue ;; esac
            [ -e "$file" ] || [ -L "$file" ] && printf '%s\0' "$file"
        done |
        tar --create --no-recursion --sort=name --owner=0 --group=0 --numeric-owner --mode=a+rwX \
            --mtime="@$(git log -1 --format=%ct)" --transform="s,^,$2/," --file="$1" --null --files-from=-)
}

case $mode in
cpack)
    umask "$4"
    umask >"$results/umask"
    clone="$work/another folder/tiro-ao-balao"
    mkdir -p "$clone"
    snapshot "$work/tree.tar" .
    tar --extract --no-same-permissions --file="$work/tree.tar" --directory="$clone"
    # The history, for the time of the last commit: shared, not copied, and
    # read only.
    git clone --quiet --shared --no-checkout "$source" "$work/history"
    mv "$work/history/.git" "$clone/.git"
    git -C "$clone" update-ref --no-deref HEAD "$(git -C "$source" rev-parse HEAD)"
    cd "$clone"
    export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
    cmake -S . -B build && cmake --build build
    if [ "${5:-}" = played ]; then
        table=build/game/docs/Register_File.dat
        { printf 'JOGADOR...990\n'; head -n 9 "$table"; } >"$work/played" && mv "$work/played" "$table"
        cmake --install build --prefix "$work/installed"
        cp "$work/installed/share/games/tiro-ao-balao/docs/Register_File.dat" "$results/installed-table"
    fi
    (cd build && cpack -G DEB)
    cp build/*.deb "$results/"
    ;;
dh)
    command -v dpkg-buildpackage >/dev/null && [ -e /usr/share/perl5/Debian/Debhelper/Dh_Lib.pm ] ||
        skip "debhelper is not installed (./test installs it)"
    command -v lintian >/dev/null || skip "lintian is not installed (./test installs it)"
    # Without network: a namespace of its own, as root, or as a user mapped to root.
    if unshare -n true 2>/dev/null; then
        offline=(unshare -n)
    elif unshare -rn true 2>/dev/null; then
        offline=(unshare -rn)
    else
        skip "no network namespace can be made here (unshare -n)"
    fi
    name=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Source)
    version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
    upstream=${version%-*}
    # The upstream tarball holds no debian/, as debian/README.source's git archive
    # makes it; the tree is that tarball unpacked, with debian/ added.
    snapshot "$work/upstream.tar" "$name-$upstream" debian
    gzip -n -9 <"$work/upstream.tar" >"$work/${name}_$upstream.orig.tar.gz"
    tar --extract --file="$work/${name}_$upstream.orig.tar.gz" --directory="$work"
    snapshot "$work/tree.tar" "$name-$upstream"
    tar --extract --file="$work/tree.tar" --directory="$work" "$name-$upstream/debian"
    cd "$work/$name-$upstream"
    # As debian/README.source's command builds it, with the suite's quick part that
    # debian/rules runs in a package build.
    status=0
    env HOME=/nonexistent DEB_BUILD_OPTIONS="parallel=$(nproc)" "${offline[@]}" \
        dpkg-buildpackage -us -uc >"$results/build.log" 2>&1 || status=$?
    cat "$results/build.log"
    [ $status -eq 0 ] || exit $status
    cd "$work"
    lintian --display-level '>=pedantic' --display-experimental ./*.changes >"$results/lintian.txt" 2>&1 ||
        echo "lintian exited with $?" >>"$results/lintian.txt"
    cat "$results/lintian.txt"
    cp ./*.deb ./*.dsc ./*.changes "$results/"
    ;;
*)
    echo "unknown mode: $mode" >&2
    exit 2
    ;;
esac
