#!/usr/bin/env bash
# Reads Debian's default hardening back from the programs themselves: a position-independent
# executable, relocations read-only after start-up (RELRO) and bound at once (BIND_NOW), the
# stack protector, and with --fortified the C library's checked functions.
#   hardening.sh [--fortified] PROGRAM...
set -euo pipefail
fortified=no
if [[ "${1:-}" == "--fortified" ]]; then
    fortified=yes
    shift
fi
fail() { echo "FAIL: $*" >&2; exit 1; }
[[ $# -gt 0 ]] || fail "no program given"

for program in "$@"; do
    name=$(basename "$program")
    header=$(readelf -hW "$program")
    dynamic=$(readelf -dW "$program")
    segments=$(readelf -lW "$program")
    symbols=$(nm -D "$program")
    grep -q 'Type: *DYN' <<<"$header" || fail "$name is not position-independent"
    grep -q '(FLAGS_1).* PIE' <<<"$dynamic" || fail "$name is not marked PIE"
    grep -q 'GNU_RELRO' <<<"$segments" || fail "$name has no RELRO segment"
    grep -qE '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).* NOW' <<<"$dynamic" ||
        fail "$name binds its symbols lazily (no BIND_NOW)"
    grep -qE ' U __stack_chk_fail(@|$)' <<<"$symbols" || fail "$name has no stack protector"
    if [[ $fortified == yes ]]; then
        grep -qE ' U __[a-z0-9_]+_chk(@|$)' <<<"$symbols" ||
            fail "$name calls none of the C library's checked (fortified) functions"
    fi
    echo "$name: PIE, RELRO, BIND_NOW, stack protector$([[ $fortified == yes ]] && echo ", fortified")"
done
