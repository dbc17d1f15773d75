#!/usr/bin/env bash
# Records the allocation traces the allocator benchmarks replay
# (bench/Memory/traces): the sample run by the headless player for 300
# frames, and one 10,000-object level load. Builds with NORVA_ALLOC_TRACE
# in the given build folder (default build/trace), which it leaves
# configured that way.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build/trace}"
JOBS="${NORVA_JOBS:-4}"
OUT="$ROOT/bench/Memory/traces"

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DNORVA_ALLOC_TRACE=ON >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target norva-player SampleData NorvaRecordLevelLoadTrace
mkdir -p "$OUT"
data="$(sed -n 's/^NORVA_SAMPLE_DATA:INTERNAL=//p' "$BUILD/CMakeCache.txt")"
NORVA_ALLOC_TRACE_FILE="$OUT/sample-run.nvat.gz" \
  "$BUILD/Classes/norva-player" --headless --unpaced --frames 300 --size 640x960 "$data" >/dev/null
NORVA_ALLOC_TRACE_FILE="$OUT/level-load-10k.nvat.gz" "$BUILD/bench/Memory/NorvaRecordLevelLoadTrace"
ls -l "$OUT"
