#!/usr/bin/env bash
# The installation as a user gets it: builds the Debian package with CPack from a
# clean build directory, checks its control fields and file layout, unpacks it into a
# scratch root and plays a short protocol exchange with the unpacked engine (and runs
# the unpacked tools), checks that `cmake --install` honours the prefix and DESTDIR,
# and that the manual page renders without warnings.
#
#   bash tests/package/run.sh REPO-ROOT
# shellcheck disable=SC2015 # pass only prints, so "test && pass || fail" is an if-then-else
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

# Checks that a text holds a line matching each of the extended regular expressions.
expect_lines() {
  local what=$1 text=$2
  shift 2
  local pattern
  for pattern in "$@"; do
    if grep -Eq -- "$pattern" <<< "$text"; then pass "$what: /$pattern/"; else fail "$what: no line matches /$pattern/"; fi
  done
}

# 1. Build and package
build="$scratch/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQUORVEL_TESTS=OFF -DQUORVEL_BENCHMARKS=OFF > "$scratch/configure.log"
cmake --build "$build" -j "$(nproc)" > "$scratch/build.log"
(cd "$build" && cpack -G DEB > "$scratch/cpack.log")
mapfile -t debs < <(find "$build" -maxdepth 1 -name 'quorvel_*.deb')
if [ ${#debs[@]} -ne 1 ]; then
  fail "expected one package in $build, found ${#debs[@]}"
  cat "$scratch/cpack.log" >&2
  exit 1
fi
deb=${debs[0]}
pass "package built: $(basename "$deb")"

# 2. Control fields
version=$(sed -nE 's/^project\(quorvel VERSION ([0-9.]+).*/\1/p' "$root/CMakeLists.txt")
arch=$(dpkg --print-architecture)
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(basename "$deb")" = "quorvel_${version}_${arch}.deb" ] && pass "file name" || fail "file name $(basename "$deb")"
while IFS='|' read -r name pattern; do
  value=$(field "$name")
  if grep -Eq -- "$pattern" <<< "$value"; then pass "field $name"; else fail "field $name is '$value', wanted /$pattern/"; fi
done << EOF
Package|^quorvel$
Version|^${version}$
Architecture|^${arch}$
Section|^games$
Priority|^optional$
Maintainer|^[^<]+ <[^@>]+@[^>]+>$
Depends|(^|, )libc6 \(>= [0-9.]+\)
Depends|libstdc\+\+6 \(>= [0-9.]+\)
Suggests|(^|, )gnuchess-book(,|$)
Description|^chess engine for xboard
EOF
# The long description starts on the second line and keeps its paragraph break.
description=$(field Description)
[ "$(wc -l <<< "$description")" -ge 4 ] && grep -qx ' \.' <<< "$description" \
  && pass "long description" || fail "long description: $description"

# 3. Layout: exactly these files, the programs executable, nothing outside /usr
listing=$(dpkg-deb -c "$deb")
files=$(awk '$1 !~ /^d/ { print $6 }' <<< "$listing" | sort)
wanted=$(sort << 'EOF'
./usr/games/quorvel
./usr/games/quorvel-bench
./usr/games/quorvel-perft
./usr/share/doc/quorvel/README.md
./usr/share/doc/quorvel/quorvel.ini
./usr/share/games/plugins/xboard/quorvel.eng
./usr/share/games/quorvel/bench_positions.txt
./usr/share/man/man6/quorvel.6.gz
EOF
)
if [ "$files" = "$wanted" ]; then pass "package layout"; else
  fail "package layout differs (< found, > wanted):"
  diff <(echo "$files") <(echo "$wanted") >&2 || true
fi
for program in quorvel quorvel-perft quorvel-bench; do
  mode=$(awk -v f="./usr/games/$program" '$6 == f { print $1 }' <<< "$listing")
  [ "$mode" = "-rwxr-xr-x" ] && pass "$program mode" || fail "$program mode '$mode'"
done
owners=$(awk '{ print $2 }' <<< "$listing" | sort -u)
[ "$owners" = "root/root" ] && pass "owned by root" || fail "owners: $owners"

# 4. Unpacked contents
unpacked="$scratch/root"
dpkg -x "$deb" "$unpacked"
engine="$unpacked/usr/games/quorvel"
sed 's|@QUORVEL_ENGINE_COMMAND@|/usr/games/quorvel|' "$root/tools/quorvel.eng.in" | cmp -s - "$unpacked/usr/share/games/plugins/xboard/quorvel.eng" \
  && pass "plugin file" || fail "plugin file: $(cat "$unpacked/usr/share/games/plugins/xboard/quorvel.eng")"
zcat "$unpacked/usr/share/man/man6/quorvel.6.gz" | cmp -s - "$root/doc/quorvel.6" \
  && pass "manual page is the source page" || fail "packaged manual page differs"
cmp -s "$unpacked/usr/share/doc/quorvel/quorvel.ini" "$root/doc/quorvel.ini" \
  && pass "example configuration" || fail "packaged example configuration differs"
file -b "$engine" | grep -q 'ELF.*stripped' && ! file -b "$engine" | grep -q 'not stripped' \
  && pass "engine stripped" || fail "engine: $(file -b "$engine")"

# 5. The unpacked engine plays: each case runs it in a fresh working directory with
# the arguments, the configuration file (none, the example, or one entry) and the
# input given, and expects a line for each pattern. A search to a fixed depth keeps
# every case short on a loaded machine.
run_case() {
  local name=$1 args=$2 ini=$3 input=$4
  shift 4
  local dir="$scratch/play-$name" status=0
  last_output=
  mkdir -p "$dir"
  case $ini in
    none) ;;
    example) cp "$unpacked/usr/share/doc/quorvel/quorvel.ini" "$dir/quorvel.ini" ;;
    *) printf '%s\n' "$ini" > "$dir/quorvel.ini" ;;
  esac
  # shellcheck disable=SC2086 # the arguments are words by design
  last_output=$(cd "$dir" && printf '%b' "$input" | timeout 120 "$engine" $args 2>&1) || status=$?
  [ "$status" -eq 0 ] && pass "$name: exit status 0" || fail "$name: exit status $status"
  expect_lines "$name" "$last_output" "$@"
}

game='xboard\nprotover 2\nping 7\nnew\nsd 3\ne2e4\nping 8\n'
run_case handshake "" none "$game" \
  '^feature myname="Quorvel 3\.05wb KV by Orlavin"$' '^feature done=1$' '^pong 7$' \
  '^No quorvel\.ini file found - setting internal default values\.$' \
  '^Initializing transposition table \(524288 entries \* 20\) --> 10485760 bytes$' \
  '^move  [a-h][1-8]-[a-h][1-8] $' '^pong 8$' \
  '^Allocated move lists: 0$' '^Allocated path moves: 0$'
run_case example-ini "" example "$game" \
  '^quorvel\.ini found\. Loading values\.\.\.\.   $' '^\[quorvel\] hashtable keep method = big1$' \
  '^Keepmethod   : Big1$' '^move  [a-h][1-8]-[a-h][1-8] $' '^Allocated path moves: 0$'
grep -Eq 'refused|not supported' <<< "$last_output" \
  && fail "the example configuration is refused in part" || pass "example configuration accepted whole"
run_case coordinate-moves "" '*coordinate_moves 1' "$game" \
  '^\[quorvel\] using coordinate moves selected$' '^move [a-h][1-8][a-h][1-8]$'
run_case hash-option "-hash-3 x" none "$game" \
  '^Initializing transposition table \(65536 entries \* 20\) --> 1310720 bytes$' \
  '^move  [a-h][1-8]-[a-h][1-8] $'
# (a quit right after go would be heard during the search and end the engine before its
# move: the end of input lets the move go out)
run_case engine-as-white "" none 'xboard\nnew\nsd 2\ngo\n' \
  '^move  [a-h][1-8]-[a-h][1-8] $' '^Allocated path moves: 0$'
# The installed engine opens Debian's book by itself and plays its first move from it
# on the clock; -nobook leaves it without.
book=/usr/share/games/gnuchess/book.bin
clocked='xboard\nnew\nlevel 40 1 0\ntime 6000\notim 6000\ngo\n'
if [ -f "$book" ]; then
  run_case book "" none "$clocked" \
    "^\\[quorvel\\] opening book ${book//./\\.}: [1-9][0-9]* entries$" \
    '^ 0 0 0 0  [a-h][1-8]-[a-h][1-8]  \(book move, weight [1-9][0-9]* of [1-9][0-9]*\)$' \
    '^move  [a-h][1-8]-[a-h][1-8] $'
  grep -q 'book move' <<< "$(cd "$scratch" && printf '%b' "$clocked" | timeout 120 "$engine" -nobook)" \
    && fail "-nobook still plays from the book" || pass "-nobook plays no book move"
else
  echo "skip: book ($book is not installed)"
fi

# 6. The unpacked tools
perft=$("$unpacked/usr/games/quorvel-perft" "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1" 3)
expect_lines perft "$perft" '^8902$'
bench=$("$unpacked/usr/games/quorvel-bench" 1 "$unpacked/usr/share/games/quorvel/bench_positions.txt")
expect_lines bench "$bench" '^total nodes: [1-9][0-9]*$'

# 7. cmake --install honours the prefix and DESTDIR, and the plugin file follows the prefix
DESTDIR="$scratch/destdir" cmake --install "$build" --prefix /opt/quorvel > "$scratch/install.log"
installed=$(cd "$scratch/destdir" && find . -type f | sort)
expected_install=${wanted//.\/usr\//.\/opt\/quorvel\/}
[ "$installed" = "$expected_install" ] && pass "install layout under prefix and DESTDIR" \
  || { fail "install layout:"; diff <(echo "$installed") <(echo "$expected_install") >&2 || true; }
sed -n 2p "$scratch/destdir/opt/quorvel/share/games/plugins/xboard/quorvel.eng" | grep -qx '/opt/quorvel/games/quorvel' \
  && pass "plugin file follows the prefix" || fail "plugin file under /opt: $(cat "$scratch/destdir/opt/quorvel/share/games/plugins/xboard/quorvel.eng")"

# 8. The manual page renders without warnings, from the source and from the package
for page in "$root/doc/quorvel.6" "$unpacked/usr/share/man/man6/quorvel.6.gz"; do
  rendered=$(MANWIDTH=80 man --warnings -l "$page" 2> "$scratch/man.err")
  if [ -s "$scratch/man.err" ]; then fail "$page renders with warnings:"; cat "$scratch/man.err" >&2; else pass "$page renders cleanly"; fi
  expect_lines "$(basename "$page")" "$rendered" '^NAME$' '^SYNOPSIS$' '^OPTIONS$' '^CONFIGURATION$' \
    '^EXIT STATUS$' '^FILES$' '^ +-hash-164$' '^ +coordinate_moves n$'
done

if [ "$failures" -ne 0 ]; then
  echo "package suite: $failures failure(s)" >&2
  exit 1
fi
echo "package suite: all checks passed"
