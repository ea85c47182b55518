#!/usr/bin/env bash
# kestrel-cli must run where no desktop is installed: its dynamic section may name wxBase, the
# C and C++ runtimes and the libraries that draw pictures without a display (cairo, pango,
# harfbuzz, fontconfig, freetype and their GLib) and expat (import), but no GUI toolkit or
# display library.
set -euo pipefail
cli=$1
needed=$(readelf -d "$cli" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[[ -n "$needed" ]] || { echo "FAIL: no NEEDED entries read from $cli"; exit 1; }
echo "$needed"
bad=$(grep -Ei 'gtk|gdk|libX|xcb|wx_gtk|wx_.*core' <<<"$needed" || true)
if [[ -n "$bad" ]]; then
    echo "FAIL: kestrel-cli links GUI libraries:"
    echo "$bad"
    exit 1
fi
grep -q '^libwx_baseu' <<<"$needed" || { echo "FAIL: kestrel-cli does not link wxBase"; exit 1; }
echo "PASS"
