#!/usr/bin/env bash
# Builds the Debian packages from the build folder with CPack into an empty folder, for the
# tests that read them (a CTest fixture).
#   build-packages.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=$1
out=$2
rm -rf "$out"
mkdir -p "$out"
cpack -G DEB -B "$out" --config "$build/CPackConfig.cmake" >"$out/cpack.log" 2>&1 ||
    { cat "$out/cpack.log" >&2; echo "FAIL: cpack" >&2; exit 1; }
ls "$out"/*.deb
