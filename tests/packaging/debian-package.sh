#!/usr/bin/env bash
# Builds the Debian package from the build folder with CPack, checks what it holds and what
# it depends on, unpacks it into a scratch root and exports a project with the kestrel-cli
# found there.
#   debian-package.sh BUILD_DIR TEST_DATA_DIR
set -euo pipefail
build=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack"; }
packages=("$work"/out/*.deb)
[[ ${#packages[@]} -eq 1 && -f "${packages[0]}" ]] || fail "expected one package"
deb=${packages[0]}

[[ $(dpkg-deb -f "$deb" Package) == kestrel ]] || fail "package name"
# dpkg-shlibdeps found the libraries the programs link.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libwxbase3.2-1 libwxgtk3.2-1; do
    [[ "$depends" == *"$library "* || "$depends" == *"$library,"* || "$depends" == *"$library" ]] ||
        fail "Depends lacks $library: $depends"
done

# Exactly these files, and nothing of the tests or benchmarks.
dpkg-deb --contents "$deb" >"$work/contents"
awk '$1 !~ /^d/ { print $6 }' "$work/contents" | sort >"$work/files"
cat >"$work/expected" <<'LIST'
./usr/bin/kestrel
./usr/bin/kestrel-cli
./usr/share/applications/org.kestreleditor.Kestrel.desktop
./usr/share/icons/hicolor/scalable/apps/org.kestreleditor.Kestrel.svg
./usr/share/man/man1/kestrel-cli.1.gz
./usr/share/man/man1/kestrel.1.gz
./usr/share/metainfo/org.kestreleditor.Kestrel.metainfo.xml
LIST
diff -u "$work/expected" "$work/files" || fail "the package holds other files"
grep -q '^-rwxr-xr-x root/root .* \./usr/bin/kestrel-cli$' "$work/contents" ||
    fail "kestrel-cli is not an executable owned by root"

dpkg -x "$deb" "$work/root"
cli="$work/root/usr/bin/kestrel-cli"
file -b "$cli" | grep -q ', stripped' || fail "kestrel-cli is not stripped"
[[ $(dpkg-deb -f "$deb" Version) == $("$cli" --version | sed 's/^kestrel-cli //') ]] ||
    fail "package and program versions differ"
env -u DISPLAY -u WAYLAND_DISPLAY "$cli" export "$data/projects/export_example.json" \
    "$work/tree.xml" || fail "the packaged kestrel-cli did not export"
cmp "$work/tree.xml" "$data/expected/export_example.xml" || fail "the export differs"
echo "debian package: ok"
