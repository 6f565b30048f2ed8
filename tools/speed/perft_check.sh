#!/usr/bin/env bash
# Checks quorvel-perft against every listed count of tests/data/perft.epd up to a depth
# (default 4), so an optimisation of the generator or of move making can be verified
# in seconds before it is committed.
#
#   tools/speed/perft_check.sh [BUILD-DIR] [MAX-DEPTH]
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
perft=${1:-$root/build}/tools/quorvel-perft
maxDepth=${2:-4}
[[ -x $perft ]] || { echo "missing: $perft"; exit 2; }

checked=0
failed=0
while IFS= read -r line; do
    [[ -z $line || $line == \#* ]] && continue
    fen=${line%% ;*}
    rest=${line#* ;}
    IFS=';' read -ra fields <<<"$rest"
    for field in "${fields[@]}"; do
        read -r tag expected <<<"$field"
        depth=${tag#D}
        ((depth <= maxDepth)) || continue
        got=$("$perft" "$fen" "$depth" | tail -n 1)
        checked=$((checked + 1))
        if [[ $got != "$expected" ]]; then
            echo "MISMATCH depth $depth: $got, expected $expected: $fen"
            failed=$((failed + 1))
        fi
    done
done <"$root/tests/data/perft.epd"
echo "perft counts checked: $checked, mismatches: $failed"
((failed == 0))
