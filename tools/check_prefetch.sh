#!/usr/bin/env bash
# Fails when a build of the engine has lost the table prefetches of its searches.
# The search and the quiescence search ask for the table slots of a move list's
# children before they search them; a compiler once dropped those requests without a
# word (the node counts stay the same, only the speed goes), so this disassembles the
# optimised binary and looks for a prefetch instruction in each of them, or in a
# function of the same name prefix that they call (should the compiler keep the
# helper out of line), or in a part of the search kept out of line under a name that
# begins with the search's (the capture search's QuiesceMoves).
#
#   tools/check_prefetch.sh BINARY
#
# x86-64 only: elsewhere it says so and passes. Needs objdump (Debian binutils).
set -euo pipefail

binary=${1:?usage: check_prefetch.sh BINARY}
searches=(Search Quiesce)

arch=$(uname -m)
if [[ $arch != x86_64 ]]; then
    echo "check_prefetch: skipped, the check knows x86-64 code only (this is $arch)"
    exit 0
fi
if ! command -v objdump >/dev/null; then
    echo "check_prefetch: missing objdump (Debian package binutils)"
    exit 2
fi
[[ -x $binary ]] || { echo "check_prefetch: no such program: $binary"; exit 2; }

listing=$(mktemp)
trap 'rm -f "$listing"' EXIT
objdump -d -C --no-show-raw-insn "$binary" >"$listing"

# Prints "name count" for every function of the listing: its prefetch instructions, and
# on further lines "name -> callee" for each function it calls or jumps to (a call in
# tail position is a jump).
summary=$(awk '
    /^[0-9a-f]+ <.*>:$/ {
        name = $0; sub(/^[0-9a-f]+ </, "", name); sub(/>:$/, "", name)
        prefetches[name] += 0
        next
    }
    /\tprefetch/ { prefetches[name]++ }
    /\t(callq?|jmpq?) / && match($0, /<[^>]*>/) {
        callee = substr($0, RSTART + 1, RLENGTH - 2)
        calls[name "\t" callee] = 1
    }
    END {
        for (n in prefetches) printf "F\t%s\t%d\n", n, prefetches[n]
        for (c in calls) printf "C\t%s\n", c
    }' "$listing")

failed=0
for search in "${searches[@]}"; do
    # The function itself, also as a compiler clone ("[clone .constprop.0]").
    pattern="^quorvel::${search}\\("
    names=$(awk -F'\t' -v p="$pattern" '$1 == "F" && $2 ~ p { print $2 }' <<<"$summary")
    if [[ -z $names ]]; then
        echo "check_prefetch: $binary has no function quorvel::$search (renamed? stripped?)"
        failed=1
        continue
    fi
    part="^quorvel::(\\(anonymous namespace\\)::)?${search}[A-Za-z]*\\("
    found=$(awk -F'\t' -v p="$pattern" -v part="$part" '
        $1 == "F" { count[$2] = $3 }
        $1 == "C" && $2 ~ p && ($3 ~ /Prefetch/ || $3 ~ part) { callee[$3] = 1 }
        END {
            total = 0
            for (n in count) if (n ~ p || n in callee) total += count[n]
            print total
        }' <<<"$summary")
    if ((found == 0)); then
        echo "check_prefetch: FAILED: no prefetch instruction left in quorvel::$search"
        failed=1
    else
        echo "check_prefetch: quorvel::$search: $found prefetch instructions"
    fi
done
exit "$failed"
