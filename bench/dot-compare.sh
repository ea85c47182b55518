#!/usr/bin/env bash
# kestrel-cli layout + render to SVG against Graphviz's dot laying out and drawing the same tree
# to SVG, as whole commands: a bushy tree (three children to a branch) of 1,000 and 10,000
# nodes labelled "node N". Prints the median of five runs of each, their ratio, and the widths
# of the two drawings (kestrel-cli's in pixels, dot's in points, both as their SVG says).
# Needs Debian's graphviz, which nothing else here needs.
#   bench/dot-compare.sh build-test/kestrel-cli
set -euo pipefail
cli=${1:?usage: bench/dot-compare.sh KESTREL-CLI}
command -v dot >/dev/null || { echo "dot (Debian package graphviz) is missing" >&2; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
seconds() { local start end; start=$(date +%s.%N); "$@" >/dev/null; end=$(date +%s.%N); echo "$end - $start" | bc; }
width() { grep -o -m1 'width="[0-9.]*[a-z]*"' "$1" | head -1; }

for count in 1000 10000; do
    python3 - "$count" "$work" <<'PY'
import sys
count, work = int(sys.argv[1]), sys.argv[2]
nodes, edges, dot = [], [], ['digraph tree {', ' ordering=out;', ' node [shape=box];']
for i in range(count):
    leaf = 3 * i + 1 >= count
    kind = 'Action' if leaf else ('Sequence' if i % 2 else 'Selector')
    parent = -1 if i == 0 else (i - 1) // 3
    index = 0 if i == 0 else (i - 1) % 3
    nodes.append('{"NodeType": "%s", "NodeText": "node %d", "Position": [0, 0], '
                 '"HalfExtent": [100, 50], "IsHead": %s, "Tag": %d, "ParentTag": %d, '
                 '"Index": %d}' % (kind, i, 'true' if i == 0 else 'false', i, parent, index))
    dot.append(' n%d [label="%s [%d]\\nnode %d"];' % (i, kind, index, i))
    if parent >= 0:
        dot.append(' n%d -> n%d;' % (parent, i))
dot.append('}')
open(work + '/tree.json', 'w').write('{"TagCount": %d, "Nodes": [\n%s\n]}\n' % (count, ',\n'.join(nodes)))
open(work + '/tree.dot', 'w').write('\n'.join(dot) + '\n')
PY
    kestrel=() graphviz=()
    for run in 1 2 3 4 5; do
        kestrel+=("$(seconds sh -c "'$cli' layout '$work/tree.json' -o '$work/laid.json' && '$cli' render '$work/laid.json' '$work/kestrel.svg'")")
        graphviz+=("$(seconds dot -Tsvg "$work/tree.dot" -o "$work/dot.svg")")
    done
    k=$(printf '%s\n' "${kestrel[@]}" | median)
    d=$(printf '%s\n' "${graphviz[@]}" | median)
    echo "$count nodes: kestrel-cli layout + render ${k}s, dot -Tsvg ${d}s, ratio $(echo "scale=3; $k / $d" | bc);" \
         "widths: kestrel-cli $(width "$work/kestrel.svg"), dot $(width "$work/dot.svg")"
done
