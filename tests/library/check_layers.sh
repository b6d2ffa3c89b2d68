#!/usr/bin/env bash
# Usage: check_layers.sh PROJECT_ROOT
# A folder of src/ includes only itself and the folders below it, and the platform nothing of the library.
set -u
cd "$1" || exit 1

declare -A below=(
    [support]=""
    [report]="support"
    [player]="support"
    [url_player]="support report player"
    [push_player]="support report player"
    [stream]="support report player url_player push_player"
    [manager]="support report player stream"
    [parse]="support manager"
    [single]="support"
)

faults=$(
    for path in src/*/; do
        folder=$(basename "$path")
        grep -rn '#include "' "$path" | grep -vE "#include \"($(tr ' ' '|' <<<"$folder ${below[$folder]}" | sed 's/|$//'))/"
    done
    grep -rn '#include "' include platform/include
    grep -rn '#include <tvmedia/' platform
    grep -rn '#include <tvplatform/desktop/' src include
)
[ -z "$faults" ] || { echo "$faults"; exit 1; }
