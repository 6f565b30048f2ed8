#!/usr/bin/env bash
# Builds the engine and runs every test: the format check, the optimised build with
# its tests, the sanitizer build (address and undefined behaviour) with the same
# tests, and the suites in tests/*/run.sh (fuzzing, packaging, games under xboard).
# Missing Debian packages that the suites need are installed when run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)

section() { printf '\n==== %s ====\n' "$*"; }

section "packages"
bash tools/ensure-packages.sh

section "format"
mapfile -t sources < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find src tests tools -name '*.cpp' -o -name '*.h')
clang-format --dry-run -Werror "${sources[@]}"

section "release build and tests"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_WERROR=ON > /dev/null
cmake --build build -j "$jobs"
ctest --test-dir build -LE deep -j "$jobs" --output-on-failure

section "sanitizer build and tests"
CXX=clang++ cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVEL_SANITIZE=ON -DQUORVEL_WERROR=ON -DQUORVEL_BENCHMARKS=OFF > /dev/null
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize -LE deep -j "$jobs" --output-on-failure

for suite in tests/*/run.sh; do
  [ -f "$suite" ] || continue
  section "suite $suite"
  bash "$suite" "$root"
done

section "all checks passed"
