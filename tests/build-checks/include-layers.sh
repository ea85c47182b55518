#!/usr/bin/env bash
# Includes point only down the layers of Source/ (and cli/ sits on the display-free ones): each
# folder may include its own headers and those of the folders listed for it, nothing else. A
# header of a higher layer would compile, so the build alone would not catch it.
set -euo pipefail
root=$1
declare -A allowed=(
    [Source/model]="model"
    [Source/text]="text"
    [Source/files]="files model text"
    [Source/scene]="scene model text"
    [Source/render]="render scene model text"
    [Source/layout]="layout scene files model text"
    [Source/team]="team files model text"
    [Source/canvas]="canvas scene files model text"
    [Source/app]="app canvas scene files model text"
    [cli]="render layout team scene files model text"
)
status=0
checked=0
for folder in "${!allowed[@]}"; do
    [[ -d "$root/$folder" ]] || { echo "FAIL: no folder $folder"; status=1; continue; }
    while IFS=: read -r file line include; do
        layer=${include#*\"}
        layer=${layer%%/*}
        checked=$((checked + 1))
        if [[ " ${allowed[$folder]} " != *" $layer "* ]]; then
            echo "FAIL: ${file#"$root"/}:$line includes \"$layer/\", above ${folder#Source/}"
            status=1
        fi
    done < <(grep -rnoE '^#include "[A-Za-z]+/' "$root/$folder" || true)
done
((checked > 0)) || { echo "FAIL: no project includes found under $root"; exit 1; }
((status == 0)) && echo "PASS: $checked includes, each to its own layer or one below"
exit $status
