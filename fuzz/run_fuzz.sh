#!/usr/bin/env bash
# Builds the table fuzz target with clang (ASan + UBSan + libFuzzer) in a
# clang configuration of this source tree, and runs it for a bounded time
# from seeds made of the sample and real-world tables.
#   run_fuzz.sh BUILD_DIR [SECONDS] [more libFuzzer options]
# Exits 77 (skipped) when clang or its fuzzer runtime is missing.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"
seconds="${2:-${LAYOUT_FUZZ_SECONDS:-60}}"
shift $(( $# >= 2 ? 2 : 1 ))
command -v clang++ >/dev/null && command -v clang >/dev/null || { echo "clang missing: fuzzing skipped"; exit 77; }
mkdir -p "$build"
if ! { cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
         -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DLAYOUT_FUZZ=ON \
         "-DCMAKE_CXX_FLAGS=-O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
       && cmake --build "$build" -j4 --target dbf_fuzz; } >"$build/build.log" 2>&1; then
  if grep -q "libclang_rt.fuzzer\|fuzzer.*not found\|cannot find" "$build/build.log"; then
    echo "clang's fuzzer runtime missing: fuzzing skipped"; exit 77
  fi
  cat "$build/build.log"; exit 1
fi
bin="$build/fuzz/dbf_fuzz"
seeds="$build/seeds"
rm -rf "$seeds"
/usr/bin/python3 "$src/fuzz/make_seeds.py" "$seeds" "$src/data/CUSTOMER.dbf" "$src/../shared/testdata/dbf" 2>/dev/null \
  || /usr/bin/python3 "$src/fuzz/make_seeds.py" "$seeds" "$src/data/CUSTOMER.dbf"
mkdir -p "$build/corpus" "$build/crashes"
"$bin" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$build/crashes/" -print_final_stats=1 "$@" "$build/corpus" "$seeds"
