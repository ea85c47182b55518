#!/usr/bin/env bash
# Runs lintian, pedantic tags included, on the Debian packages in PACKAGES_DIR: no error and no
# warning may remain; the informational and pedantic tags are shown. Exits 77 (skipped) when
# lintian is not installed.
#   lintian.sh PACKAGES_DIR
set -euo pipefail
command -v lintian >/dev/null || { echo "lintian is not installed: skipped"; exit 77; }
packages=("$1"/*.deb)
[[ ${#packages[@]} -eq 2 ]] || { echo "FAIL: expected two packages in $1" >&2; exit 1; }
# lintian warns on standard error when it runs as root, which the test suite may do.
status=0
tags=$(lintian --pedantic --display-info --tag-display-limit 0 --fail-on error,warning \
    "${packages[@]}" 2> >(grep -v 'running with root privileges' >&2)) || status=$?
[[ -n "$tags" ]] && echo "$tags"
if [[ $status -ne 0 ]] || grep -q '^[EW]:' <<<"$tags"; then
    echo "FAIL: lintian reports errors or warnings (status $status)" >&2
    exit 1
fi
echo "lintian: no error, no warning"
