#!/usr/bin/env bash
# Builds the table fuzz target with clang (ASan + UBSan + libFuzzer) and runs
# it for a bounded time from seeds made of the sample and real-world tables.
#   run_fuzz.sh BUILD_DIR [SECONDS] [more libFuzzer options]
# Exits 77 (skipped) when clang or its fuzzer runtime is missing.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"
seconds="${2:-${LAYOUT_FUZZ_SECONDS:-60}}"
shift $(( $# >= 2 ? 2 : 1 ))
command -v clang++ >/dev/null || { echo "clang++ missing: fuzzing skipped"; exit 77; }
mkdir -p "$build"
bin="$build/dbf_fuzz"
sources=("$src/fuzz/dbf_fuzz.cpp" "$src"/table/*.cpp "$src"/table/*.h)
if [ ! -x "$bin" ] || [ -n "$(find "${sources[@]}" -newer "$bin")" ]; then
  if ! clang++ -std=c++20 -g -O1 -Wall -Wextra -fsanitize=fuzzer,address,undefined \
      -fno-sanitize-recover=undefined -I"$src" \
      "$src/fuzz/dbf_fuzz.cpp" "$src"/table/*.cpp "$src/kit/core/error.cpp" -o "$bin.new" 2>"$build/build.log"; then
    if grep -q "libclang_rt.fuzzer\|fuzzer.*not found\|cannot find" "$build/build.log"; then
      echo "clang's fuzzer runtime missing: fuzzing skipped"; exit 77
    fi
    cat "$build/build.log"; exit 1
  fi
  mv "$bin.new" "$bin"
fi
seeds="$build/seeds"
rm -rf "$seeds"
/usr/bin/python3 "$src/fuzz/make_seeds.py" "$seeds" "$src/data/CUSTOMER.dbf" "$src/../shared/testdata/dbf" 2>/dev/null \
  || /usr/bin/python3 "$src/fuzz/make_seeds.py" "$seeds" "$src/data/CUSTOMER.dbf"
mkdir -p "$build/corpus" "$build/crashes"
DBF_FUZZ_TMP="$(mktemp -d /dev/shm/dbf_fuzz_run.XXXXXX 2>/dev/null || mktemp -d)"
export DBF_FUZZ_TMP
trap 'rm -rf "$DBF_FUZZ_TMP"' EXIT
"$bin" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$build/crashes/" -print_final_stats=1 "$@" "$build/corpus" "$seeds"
