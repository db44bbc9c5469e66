#!/usr/bin/env bash
# fetch-allegro.sh VERSION DOWNLOAD_DIR
# Fetches Allegro's upstream tarball, as Debian ships it (source package
# allegro4.4), into DOWNLOAD_DIR. The .dsc and the tarball come from
# Debian's source archive through an apt configuration of its own under
# DOWNLOAD_DIR/apt: deb-src copies of this machine's apt sources, its own
# lists and cache, so the machine's apt set-up stays as it is. apt checks
# both files against the signed archive; the tarball is checked here again
# against the SHA-256 the .dsc gives.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 VERSION DOWNLOAD_DIR" >&2; exit 2; }
version=$1 download=$2
package=allegro4.4
tarball=${package}_${version}.orig.tar.gz

fail() {
    printf 'fetch-allegro: %s\n' "$1" >&2
    exit 1
}

apt_dir=$download/apt
rm -rf "$apt_dir"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
: >"$apt_dir/sources.list"
eval "$(apt-config shell parts Dir::Etc::sourceparts/d list Dir::Etc::sourcelist/f)"
shopt -s nullglob
# deb822 files: each stanza for sources instead; one-line files: each deb line as deb-src.
for file in "$parts"*.sources; do
    sed -E 's/^Types:.*/Types: deb-src/I' "$file" >"$apt_dir/sources.list.d/$(basename "$file")"
done
for file in "$list" "$parts"*.list; do
    [ -f "$file" ] || continue
    sed -nE 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file" \
        >"$apt_dir/sources.list.d/$(basename "$file" .list)-source.list"
done

apt=(apt-get -q
    -o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
    -o "APT::Sandbox::User=$(id -un)")
unreachable="Debian's source archive cannot be reached (see apt's errors above): the Windows and web builds take Allegro's source from there. Check the network and this machine's apt sources ($parts, $list), then build again."
"${apt[@]}" --error-on=any update || fail "$unreachable"

cd "$download"
rm -f "$package"_*.dsc "$tarball"
# Only the .dsc and the upstream tarball: Debian's own patches are not needed.
"${apt[@]}" source --download-only --dsc-only "$package" || fail "$unreachable"
"${apt[@]}" source --download-only --tar-only "$package" || fail "$unreachable"
dscs=("$package"_"$version"-*.dsc)
[ ${#dscs[@]} -eq 1 ] && [ -f "$tarball" ] ||
    fail "Debian's archive does not offer $package $version (the release the Linux build uses): found ${dscs[*]:-no .dsc} $(ls "$package"_* 2>/dev/null | tr '\n' ' ')"
expected=$(awk -v file="$tarball" '/^Checksums-Sha256:/ { inside = 1; next } /^[^ ]/ { inside = 0 }
    inside && $3 == file { print $1 }' "${dscs[0]}")
[ -n "$expected" ] || fail "${dscs[0]} gives no SHA-256 for $tarball"
actual=$(sha256sum "$tarball" | cut -d' ' -f1)
[ "$actual" = "$expected" ] || fail "$tarball has SHA-256 $actual, but ${dscs[0]} gives $expected"
echo "fetch-allegro: $tarball matches the SHA-256 of ${dscs[0]}"
