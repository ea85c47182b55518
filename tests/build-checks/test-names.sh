#!/usr/bin/env bash
# Test names are the same from build to build and short enough for one line of ctest's
# output: no parameter values printed as raw bytes (which hold heap addresses), and every
# line ctest prints for a test ("NNN/NNN Test #NNN: NAME .... Passed  NN.NN sec") within
# 160 columns.
set -euo pipefail
cd "$1"
names=$(ctest -N | sed -n 's/^ *Test *#[0-9]*: //p')
[[ -n "$names" ]] || { echo "FAIL: ctest -N listed no tests"; exit 1; }
count=$(wc -l <<<"$names")
status=0
if grep -E 'GetParam|byte object <' <<<"$names"; then
    echo "FAIL: test names above hold parameter values"
    status=1
fi
longest=$(awk '{ if (length($0) > m) m = length($0) } END { print m }' <<<"$names")
# ctest pads every name to the longest: "NNN/NNN Test #NNN: " before it, " ..." and
# "   Passed  NNN.NN sec" after.
width=$((longest + 3 * ${#count} + 36))
if ((width > 160)); then
    echo "FAIL: the longest test name ($longest characters) makes ctest's lines $width wide:"
    awk -v m="$longest" 'length($0) == m' <<<"$names"
    status=1
fi
((status == 0)) && echo "PASS: $count names, the longest $longest characters"
exit $status
