#!/usr/bin/env bash
# Instructions per node of the bench (and per leaf of one perft, counted in bulk and
# with every leaf made; the build must know --every-leaf) under callgrind.
# Instruction counts do not drift with the load of a shared machine, so this is the
# figure to judge an optimisation by; timings are for the side-by-side scripts.
#
#   tools/speed/instructions_per_node.sh [BUILD-DIR] [BENCH-DEPTH] [PERFT-DEPTH]
#
# Needs valgrind (Debian package valgrind); installs nothing.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
depth=${2:-5}
perftDepth=${3:-4}
bench=$build/tools/quorvel-bench
perft=$build/tools/quorvel-perft
kiwipete='r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1'

if ! command -v valgrind >/dev/null; then
    echo "missing: valgrind (Debian package valgrind)"
    exit 2
fi
for b in "$bench" "$perft"; do
    [[ -x $b ]] || { echo "missing: $b"; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Total instructions (Ir) of a callgrind run of the command.
instructions() {
    local out=$work/callgrind.out
    valgrind --tool=callgrind --callgrind-out-file="$out" "$@" >"$work/stdout" 2>"$work/stderr"
    awk '/^summary:/ { print $2 }' "$out"
}

benchIr=$(instructions "$bench" "$depth")
benchNodes=$(awk '/^total nodes:/ { print $3 }' "$work/stdout")
# The bench starts every position as a new game, which clears the table: the C
# library's memset does that with rep stosb, one instruction to the processor that
# callgrind counts byte by byte. Its share is printed apart.
clearIr=$(callgrind_annotate "$work/callgrind.out" 2>/dev/null \
    | awk '/memset/ { gsub(",", "", $1); if ($1 ~ /^[0-9]+$/) s += $1 } END { print s + 0 }')
perftIr=$(instructions "$perft" "$kiwipete" "$perftDepth")
perftLeaves=$(tail -n 1 "$work/stdout")
everyLeafIr=$(instructions "$perft" --every-leaf "$kiwipete" "$perftDepth")

echo "bench depth $depth: $benchNodes nodes, $benchIr instructions"
awk -v i="$benchIr" -v n="$benchNodes" 'BEGIN { printf "bench instructions per node: %.1f\n", i / n }'
awk -v i="$benchIr" -v c="$clearIr" -v n="$benchNodes" \
    'BEGIN { printf "  of which the table clears at each new game: %.1f (without them: %.1f)\n", c / n, (i - c) / n }'
echo "perft kiwipete depth $perftDepth: $perftLeaves leaves, $perftIr instructions"
awk -v i="$perftIr" -v n="$perftLeaves" 'BEGIN { printf "perft instructions per leaf: %.2f\n", i / n }'
awk -v i="$everyLeafIr" -v n="$perftLeaves" \
    'BEGIN { printf "perft instructions per leaf, every leaf made: %.2f\n", i / n }'
