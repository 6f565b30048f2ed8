#!/usr/bin/env bash
# Builds the libFuzzer targets with the address and undefined-behaviour sanitizers
# and runs each of them for FUZZ_SECONDS (default 60), all at once. Fails on any
# crash, leak, input that runs longer than FUZZ_TIMEOUT seconds, or memory beyond
# FUZZ_RSS_MB. Targets with a <target>.dict get its words as a dictionary. Findings
# are kept in FUZZ_OUT (default: a scratch directory) and their names printed; add
# each one to tests/fuzz/corpus/<target>/ and to the ordinary tests once it is fixed.
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
seconds=${FUZZ_SECONDS:-60}
timeout=${FUZZ_TIMEOUT:-10}
rss=${FUZZ_RSS_MB:-2048}
build=${FUZZ_BUILD:-$root/build-fuzz}
targets=(command_loop config edit move_input fen uci_loop)

CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVEL_FUZZ=ON -DQUORVEL_SANITIZE=ON -DQUORVEL_TESTS=OFF -DQUORVEL_BENCHMARKS=OFF > /dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/%/_fuzz}"

out=${FUZZ_OUT:-$(mktemp -d /tmp/quorvel-fuzz-run.XXXXXX)}
mkdir -p "$out"
echo "fuzzing ${#targets[@]} targets for ${seconds}s each in $out"

pids=()
for t in "${targets[@]}"; do
  mkdir -p "$out/$t/corpus" "$out/$t/work"
  dict=()
  [ -f "$root/tests/fuzz/$t.dict" ] && dict=(-dict="$root/tests/fuzz/$t.dict")
  # The engine reads quorvel.ini from its working directory: each target gets an
  # empty one. New inputs go to the scratch corpus, never into the repository.
  (
    cd "$out/$t/work"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$build/tests/fuzz/${t}_fuzz" -max_total_time="$seconds" -timeout="$timeout" \
      -rss_limit_mb="$rss" -max_len=4096 -print_final_stats=1 "${dict[@]}" \
      -artifact_prefix="$out/$t/" "$out/$t/corpus" "$root/tests/fuzz/corpus/$t" \
      > "$out/$t/log" 2>&1
  ) &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    summary=$(grep -E '^#[0-9]+.*DONE' "$out/$t/log" | tail -1 || true)
    echo "PASS $t: $summary"
  else
    status=1
    echo "FAIL $t (log $out/$t/log):"
    grep -E 'ERROR|SUMMARY|Test unit written|position check failed|still allocated' "$out/$t/log" | head -20 || true
  fi
done
exit $status
