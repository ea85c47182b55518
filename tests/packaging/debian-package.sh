#!/usr/bin/env bash
# Checks the two Debian packages that CPack built from the build folder: what each holds and
# depends on, their copyright files and changelogs; then unpacks both into a scratch root and
# exports a project with the kestrel-cli found there.
#   debian-package.sh PACKAGES_DIR BUILD_DIR TEST_DATA_DIR SOURCE_DIR PYTHON3
set -euo pipefail
packages=$1
build=$2
data=$3
source=$4
python=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

debs=("$packages"/*.deb)
[[ ${#debs[@]} -eq 2 ]] || fail "expected two packages, found: ${debs[*]}"
version=$(dpkg-deb -f "${debs[0]}" Version)
editor="$packages/kestrel_${version}_$(dpkg --print-architecture).deb"
cli="$packages/kestrel-cli_${version}_$(dpkg --print-architecture).deb"
[[ -f "$editor" && -f "$cli" ]] || fail "expected kestrel and kestrel-cli $version: ${debs[*]}"
[[ $(dpkg-deb -f "$editor" Package) == kestrel ]] || fail "package name of $editor"
[[ $(dpkg-deb -f "$cli" Package) == kestrel-cli ]] || fail "package name of $cli"

# Exactly these files in each, and nothing of the tests or benchmarks. The documents are in
# kestrel-cli only; each package has its own copyright file and changelog.
files() { dpkg-deb --contents "$1" | awk '$1 !~ /^d/ { print $6 }' | sort; }
files "$editor" >"$work/editor.files"
diff -u - "$work/editor.files" <<'LIST' || fail "kestrel holds other files"
./usr/bin/kestrel
./usr/share/applications/org.kestreleditor.Kestrel.desktop
./usr/share/doc/kestrel/changelog.gz
./usr/share/doc/kestrel/copyright
./usr/share/icons/hicolor/scalable/apps/org.kestreleditor.Kestrel.svg
./usr/share/man/man1/kestrel.1.gz
./usr/share/metainfo/org.kestreleditor.Kestrel.metainfo.xml
LIST
files "$cli" >"$work/cli.files"
diff -u - "$work/cli.files" <<'LIST' || fail "kestrel-cli holds other files"
./usr/bin/kestrel-cli
./usr/share/doc/kestrel-cli/FORMATS.md.gz
./usr/share/doc/kestrel-cli/README.md.gz
./usr/share/doc/kestrel-cli/changelog.gz
./usr/share/doc/kestrel-cli/copyright
./usr/share/doc/kestrel-cli/project.schema.json
./usr/share/man/man1/kestrel-cli.1.gz
LIST
# Every file that an installation of the build puts anywhere is in one of the two packages.
DESTDIR="$work/installed" cmake --install "$build" --prefix /usr >/dev/null
(cd "$work/installed" && find . ! -type d | sort) >"$work/installed.files"
sort "$work/editor.files" "$work/cli.files" | diff -u "$work/installed.files" - ||
    fail "files installed by the build are in neither package"
for package in kestrel kestrel-cli; do
    listing=$(dpkg-deb --contents "$packages/${package}_${version}_$(dpkg --print-architecture).deb")
    grep -q "^-rwxr-xr-x root/root .* \./usr/bin/$package\$" <<<"$listing" ||
        fail "$package is not an executable owned by root"
done

# Dependencies: dpkg-shlibdeps named the libraries each program links. kestrel-cli links no
# GUI toolkit, and its Depends names exactly the packages of the libraries it needs.
names() { dpkg-deb -f "$1" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | sort -u; }
names "$editor" >"$work/editor.depends"
for library in libc6 libstdc++6 libwxbase3.2-1 libwxgtk3.2-1; do
    grep -qx "$library" "$work/editor.depends" || fail "kestrel's Depends lacks $library"
done
[[ $(dpkg-deb -f "$editor" Recommends) == kestrel-cli ]] || fail "kestrel does not recommend kestrel-cli"
names "$cli" >"$work/cli.depends"
# Its pictures are drawn with cairo and pango (and their GLib), which need no display.
toolkit=$(grep -iE 'gtk|gdk|x11|libx|xcb' "$work/cli.depends" || true)
[[ -z "$toolkit" ]] || fail "kestrel-cli depends on a GUI library: $(echo $toolkit)"

dpkg -x "$editor" "$work/root"
dpkg -x "$cli" "$work/root"
program="$work/root/usr/bin/kestrel-cli"
# The package that holds a library, registered under /lib or /usr/lib (merged /usr).
owner() {
    local other=/usr$1
    [[ $1 == /usr/* ]] && other=${1#/usr}
    { dpkg -S "$1" 2>/dev/null || dpkg -S "$other" 2>/dev/null; } | sed -n '1s/:.*//p'
}
resolved=$(ldd "$program")
for soname in $(readelf -dW "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    path=$(awk -v so="$soname" '$1 == so { print $3 }' <<<"$resolved")
    [[ $path == /* ]] || fail "kestrel-cli needs $soname, which is not installed"
    package=$(owner "$path")
    [[ -n "$package" ]] || fail "no package holds $path"
    echo "$package"
done | sort -u >"$work/cli.needed"
diff -u "$work/cli.needed" "$work/cli.depends" ||
    fail "kestrel-cli's Depends is not the packages of the libraries it links"

# The copyright files are DEP-5 with LICENSE's text; the changelogs are Debian's, with an
# entry for this version on top.
for package in kestrel kestrel-cli; do
    doc="$work/root/usr/share/doc/$package"
    "$python" "$(dirname "$0")/check-copyright.py" "$doc/copyright" "$source/LICENSE" ||
        fail "$package's copyright file"
    zcat "$doc/changelog.gz" >"$work/changelog"
    [[ $(dpkg-parsechangelog -l "$work/changelog" -S Version) == "$version" ]] ||
        fail "$package's changelog has no entry for $version on top"
    [[ $(dpkg-parsechangelog -l "$work/changelog" -S Source) == kestrel ]] ||
        fail "$package's changelog is not kestrel's"
done

# The programs are stripped, of the sections Debian strips too.
for name in kestrel kestrel-cli; do
    file -b "$work/root/usr/bin/$name" | grep -q ', stripped' || fail "$name is not stripped"
    sections=$(readelf -SW "$work/root/usr/bin/$name" | grep -oE ' \.(comment|note) ' || true)
    [[ -z "$sections" ]] || fail "$name keeps the section(s)$sections"
done

[[ "$version" == $("$program" --version | sed 's/^kestrel-cli //') ]] ||
    fail "package and program versions differ"
env -u DISPLAY -u WAYLAND_DISPLAY "$program" export "$data/projects/export_example.json" \
    "$work/tree.xml" || fail "the packaged kestrel-cli did not export"
cmp "$work/tree.xml" "$data/expected/export_example.xml" || fail "the export differs"
echo "debian packages: ok"
