# Sourced by ./test, scripts/fuzz and scripts/soak: the one definition of the sanitizer
# build, its run-time options and the way a fuzzer is run, so that a long run by hand
# uses exactly the limits of the short runs in ./test. Expects $top (the tree's top).

# Both builds go through ccache when it is there. The settings come from here, not from
# the user's ccache.conf, so that a clone in any folder shares the cache: paths inside
# the tree are hashed relative to it, and the working folder, which the sanitizer
# build's line tables name, is left out of the hash.
launcher=(-DCMAKE_C_COMPILER_LAUNCHER= -DCMAKE_CXX_COMPILER_LAUNCHER=)
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR=$top CCACHE_NOHASHDIR=1
  # The test programs share precompiled headers, which ccache caches only with these
  # allowances: it hashes the header itself but cannot read the macros inside it.
  export CCACHE_SLOPPINESS=pch_defines,time_macros
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

sanitizer_build=build-asan

# Configures the clang build with AddressSanitizer, UndefinedBehaviorSanitizer and the
# fuzzers in $sanitizer_build. The test programs' own sources are compiled unoptimised
# and without coverage counters (a third of their compile time); the code they test is
# optimised, checked and counted as the fuzzers need.
configure_sanitizer_build() {
  cmake -S "$top" -B "$top/$sanitizer_build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -gline-tables-only -DNDEBUG" \
    -DYARROW_SANITIZE=ON -DYARROW_FUZZ=ON -DYARROW_BENCH=OFF -DYARROW_WERROR=ON "${launcher[@]}" \
    -DYARROW_TEST_FLAGS="-O0;-fno-sanitize=fuzzer-no-link" >/dev/null
}

# A fault stops the program at once, with its stack, and a leak counts as a fault.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Limits on every input: a time-out, a memory ceiling (which also stops any single huge
# allocation) and the longest input, set per target in fuzz/CMakeLists.txt. The seed
# corpora in the tree are only read; what a run finds is kept for the next run in the
# build folder, and a failing input is written there too, never into the tree.
# With fuzz_keep=0 (./test's short runs) a run starts from the seeds alone and what it
# finds is dropped: replaying a corpus grown by long runs would make every ./test as
# long as that corpus is.
fuzz_keep=${fuzz_keep:-1}
fuzz_out=$sanitizer_build/fuzz-corpus
fuzz_scratch=$sanitizer_build/fuzz-scratch
fuzz_found=$sanitizer_build/fuzz-findings
fuzz_limits=(-timeout="${YARROW_FUZZ_TIMEOUT:-10}" -rss_limit_mb="${YARROW_FUZZ_RSS_MB:-2048}")
fuzz_jobs=${YARROW_FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}

# run_fuzzer NAME MAX_LEN SEEDS SECONDS &: one fuzzer on its kept corpus and its seeds,
# quiet, its log in $fuzz_found/NAME.log. Run it in the background only: it becomes the
# fuzzer, so that the pid the caller holds is the fuzzer's own.
run_fuzzer() {
  local name=$1 max_len=$2 seeds=$3 seconds=$4 corpus=$fuzz_out/$1
  if [ "$fuzz_keep" = 0 ]; then
    corpus=$fuzz_scratch/$name
    rm -rf "${top:?}/$corpus"
  fi
  mkdir -p "$top/$corpus" "$top/$fuzz_found/$name"
  cd "$top" && exec "$sanitizer_build/fuzz/$name" -max_total_time="$seconds" -print_final_stats=1 "${fuzz_limits[@]}" \
    -max_len="$max_len" -artifact_prefix="$fuzz_found/$name/" "$corpus" "$seeds" </dev/null \
    2>"$top/$fuzz_found/$name.log"
}

# Says how a finished fuzzer did: its runs, or the end of its log and where the failing
# input is. Returns the fuzzer's status.
report_fuzzer() {
  local name=$1 status=$2 log="$top/$fuzz_found/$1.log"
  if [ "$status" -ne 0 ]; then
    echo "-- $name failed:"
    tail -n 40 "$log"
    echo "The failing input is in $fuzz_found/$name/." >&2
    return 1
  fi
  echo "-- $name: $(grep -E '^(#[0-9]+.*DONE|Done)' "$log" | tail -n 1 || true)"
}

# run_fuzzers SECONDS [NAME...]: runs each fuzzer named (all when none is; "game" and
# "fuzz_game" alike) for SECONDS on its kept corpus and its seeds, as many at once as
# there are processors ($fuzz_jobs). Prints the runs of each; on a failure prints the
# end of its log and where the input is, stops the others, and returns 1.
run_fuzzers() {
  local seconds=$1 name max_len seeds wanted done_pid status failed=0
  shift
  local -a chosen=("${@/#fuzz_/}")
  local -A running=()
  for wanted in "${chosen[@]}"; do
    if ! grep -q "^fuzz_$wanted " "$top/$sanitizer_build/fuzzers.txt"; then
      echo "no fuzzer named '$wanted'; there are:" $(cut -d' ' -f1 "$top/$sanitizer_build/fuzzers.txt") >&2
      return 2
    fi
  done
  # Waits for one fuzzer to end and reports it; a failure stops the rest.
  reap_fuzzer() {
    local ended
    status=0
    wait -n -p done_pid "${!running[@]}" || status=$?
    ended=${running[$done_pid]}
    unset "running[$done_pid]"
    if [ "$failed" = 1 ]; then
      echo "-- $ended stopped"
    elif ! report_fuzzer "$ended" "$status"; then
      failed=1
      if [ ${#running[@]} -gt 0 ]; then kill "${!running[@]}" 2>/dev/null || true; fi
    fi
  }
  while read -r name max_len seeds; do
    [ -n "$name" ] || continue
    if [ ${#chosen[@]} -gt 0 ] && [[ " ${chosen[*]} " != *" ${name#fuzz_} "* ]]; then continue; fi
    while [ ${#running[@]} -ge "$fuzz_jobs" ] && [ "$failed" = 0 ]; do reap_fuzzer; done
    [ "$failed" = 0 ] || break
    echo "-- $name (inputs up to $max_len bytes, ${seconds}s)"
    run_fuzzer "$name" "$max_len" "$seeds" "$seconds" &
    running[$!]=$name
  done < "$top/$sanitizer_build/fuzzers.txt"
  while [ ${#running[@]} -gt 0 ]; do reap_fuzzer; done
  return "$failed"
}
