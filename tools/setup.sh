#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine: installs what the build and the
# tests need, configures, builds, and then runs the tests or the player.
#   bash tools/setup.sh test     build everything and run every test suite
#   bash tools/setup.sh build    install and build only
#   bash tools/setup.sh run [player switches...]
#                                build the player and the sample data, run it
# NORVA_JOBS=N limits the build and test jobs to N (default: the number of cores).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${NORVA_BUILD_DIR:-$ROOT/build}"
JOBS="${NORVA_JOBS:-$(nproc)}"
if ! [[ "$JOBS" =~ ^[1-9][0-9]*$ ]]; then
  echo "setup: NORVA_JOBS must be a positive number, not '$JOBS'" >&2
  exit 2
fi
# Builds nested inside the build (the clang fuzzer tree) take the same limit.
export CMAKE_BUILD_PARALLEL_LEVEL="$JOBS"
export LANG=C.UTF-8 TZ=UTC
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/norva-ccache}"
# Paths under the checkout hash as relative ones, so other checkouts of the
# tree (worktrees, a fresh clone) reuse the same cache entries.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config python3 python3-numpy flex bison
  libgtest-dev libgmock-dev libbenchmark-dev libmimalloc-dev libtbb-dev
  clang libclang-rt-14-dev
  mono-mcs mono-runtime libmono-2.0-dev libmonoboehm-2.0-dev nunit-console libnunit-cil-dev
  libmono-system-numerics-vectors4.0-cil
  glslang-tools libglm-dev
  libegl-dev libgles-dev libgl1-mesa-dri libegl-mesa0
  zlib1g-dev libpng-dev pngcheck libjpeg62-turbo-dev libjpeg-turbo-progs python3-pil
  libsdl2-dev xvfb xauth x11-apps
  libpixman-1-dev libxml2-utils
  godot3
  libgc-dev
  libglu1-mesa-dev libmeshoptimizer-dev python3-pil
  libbullet-dev
  libbox2d-dev
  librecast-dev
  libstb-dev
  libfreetype-dev fonts-dejavu-core fonts-liberation2 fontconfig libssl-dev python3-freetype
  libcurl4-openssl-dev
  libsndfile1-dev libvorbis-dev libopenmpt-dev libfftw3-dev
  libopenal-dev
  libspeex-dev
  nlohmann-json3-dev libmono-system-json4.0-cil
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev ffmpeg
  mold
)

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    local SUDO=""
    [[ $(id -u) -ne 0 ]] && SUDO="sudo"
    echo "setup: installing ${missing[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
}

configure_and_build() {
  local dir="$1"; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

# ThreadSanitizer run of the lock-free core paths and of the suites where threads
# meet: the loading thread and the main thread (level loading, script components
# with their coroutines waiting on loads), the meshes' skinning jobs, the crowd's
# phases and the cloth scenes on job workers, physics ray batches from several
# threads, the audio kit's mixer thread and the threaded client device's render
# worker. (The script collector stops the world with signals, which
# ThreadSanitizer holds back while a thread waits on a lock: a forced collection
# with the finalizer thread running can hang, so the finalizer's hand-over to the
# main thread is checked by the other builds only.) Only these targets and tests are built and
# run; the whole tree builds with -DNORVA_TSAN=ON too. One line per suite, so that
# suites join without touching each other's lines.
TSAN_TARGETS=(NorvaCoreThreadsTests NorvaCoreMemoryAllocatorTests NorvaCoreMemoryManagerTests NorvaPlatformMetalTests
              NorvaGfxDeviceTests NorvaLoadingTests NorvaEngineScriptComponentTests NorvaMeshTests NorvaMeshRendererTests)
TSAN_TARGETS+=(NorvaPlatformAudioKitTests NorvaEngineAudioTests)
TSAN_TARGETS+=(NorvaGfxDeviceThreadedTests)
TSAN_TARGETS+=(NorvaNavMeshTests)
TSAN_TARGETS+=(NorvaPhysicsTests)
TSAN_TARGETS+=(NorvaPersistentManagerTests)
TSAN_TARGETS+=(NorvaParticleJobsTests)
TSAN_TARGETS+=(NorvaPlatformServicesTests)
TSAN_TARGETS+=(NorvaAnimationTests)
TSAN_TARGETS+=(MovieAssetTests)
TSAN_TARGETS+=(NorvaProceduralTests)
TSAN_TESTS='^SkinningTest\.|MutexTest|MetalStandIn|JobScheduler|StreamRingBuffer|ThreadsStress|AllocatorStress|LowLevelAllocator|DynamicHeapAllocator|PoolAddressMap|NorvaDefaultAllocator|MemoryManager\.|ThreadMemory'
TSAN_TESTS+='|PreloadManagerTest|LevelLoadingTest|LightmapLoadingTest|ResourceManagerTest|ResourceFolderTest'
TSAN_TESTS+='|ScriptAssetTest|ScriptObjectsTest|CoroutineTest|InvokeTest|LifeCycleTest|MessageTest|ScriptSendTest|OperationCoroutineTest'
TSAN_TESTS+='|MeshSkinningTest|SkinnedMeshRendererTest'
# The crowd update's job groups.
TSAN_TESTS+='|CrowdJobsTest'
# The audio kit's mixer thread, and the script callbacks it makes.
TSAN_TESTS+='|KitMixer|KitEffects|KitRecording|ManagedAudio'
# The threaded client device's stream, render worker, display lists and proxies.
TSAN_TESTS+='|GfxThreaded'
# Ray batches cast from several threads, and cloth scenes stepped on the job workers.
TSAN_TESTS+='|RaycastServiceTest|ClothTest'
# The loading thread's reads and waits against the main thread's integrations.
TSAN_TESTS+='|PersistentManagerTest'
# The particle systems' update jobs on the workers against the main thread's syncs.
TSAN_TESTS+='|ParticleJobsTest'
# Native-to-script messages pushed from several threads while the main thread delivers.
TSAN_TESTS+='|ScriptMessageQueue'
# The animators' controller and write jobs on the workers.
TSAN_TESTS+='|AnimatorComponentTest'
# The movie reader's decoding worker against the thread taking its frames.
TSAN_TESTS+='|^MovieReader\.'
# The procedural worker thread: links, generation and uploads with the main thread.
TSAN_TESTS+='|SubstanceSystemTest|SubstanceCacheTest'
build_tsan() {
  local dir="$1"
  cmake -S "$ROOT" -B "$dir" -G Ninja -DNORVA_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVA_WERROR=ON >/dev/null
  cmake --build "$dir" -j "$JOBS" --target "${TSAN_TARGETS[@]}"
}

# Fails when a link dependency between the build's targets closes a cycle or
# points to a higher layer.
check_target_cycles() {
  local dir="$1" graph="$1/target-graph/targets.dot"
  rm -rf "$dir/target-graph"
  cmake "$dir" --graphviz="$graph" >/dev/null
  python3 "$ROOT/tools/check_target_cycles.py" --layers "$dir/target-layers.txt" "$graph"
}

# Fails when any tracked C++ source is not formatted as .clang-format says:
# the whole tree, so that drift in lines no change touched is caught too.
check_format() {
  if ! git -C "$ROOT" rev-parse --git-dir >/dev/null 2>&1; then
    echo "format: not a git checkout, skipped"; return 0
  fi
  local out rc=0
  out=$(cd "$ROOT" && git ls-files -z -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' '*.inl' |
    xargs -0 -r -n 64 -P "$JOBS" clang-format --dry-run --Werror 2>&1) || rc=$?
  if [[ $rc -eq 0 ]]; then
    echo "format: every tracked source matches .clang-format"; return 0
  fi
  echo "$out" | grep -E '^[^ ].*: error:' | sed -E 's/:[0-9]+:[0-9]+: error:.*//' | sort -u
  echo "format: the files above differ from .clang-format; 'clang-format -i FILE' fixes them" >&2
  return 1
}

# Runs ctest in a build folder and adds its counts to the totals.
PASSED=0; FAILED=0; FAILED_NAMES=""
run_ctest() {
  local dir="$1"; shift
  local log="$dir/ctest.log" rc=0
  (cd "$dir" && ctest -j "$JOBS" --output-on-failure "$@") 2>&1 | tee "$log" || rc=$?
  local line
  line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1 || true)
  if [[ -z "$line" ]]; then
    if grep -q "No tests were found" "$log"; then return 0; fi
    FAILED=$((FAILED + 1)); return 0
  fi
  local failed total
  failed=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  total=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")
  PASSED=$((PASSED + total - failed)); FAILED=$((FAILED + failed))
  # CI keeps only the end of the output: the names of the failures go there too.
  local names
  names=$(sed -n '/The following tests FAILED:/,$p' "$log" | grep -E '^[[:space:]]+[0-9]+ - ' || true)
  [[ -z "$names" ]] || FAILED_NAMES+=$(sed "s|^[[:space:]]*|  $(basename "$dir"): |" <<<"$names")$'\n'
  if [[ $rc -ne 0 && $failed -eq 0 ]]; then FAILED=$((FAILED + 1)); fi
}

cmd="${1:-build}"
install_packages
case "$cmd" in
  build)
    configure_and_build "$BUILD/release"
    ;;
  test)
    configure_and_build "$BUILD/release" -DNORVA_WERROR=ON
    configure_and_build "$BUILD/asan" -DNORVA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DNORVA_WERROR=ON
    build_tsan "$BUILD/tsan"
    echo "== format of every tracked source =="
    FORMAT_OK=1
    check_format || FORMAT_OK=0
    echo "== target graph =="
    check_target_cycles "$BUILD/release"
    echo "== tests (release) =="
    run_ctest "$BUILD/release"
    echo "== native tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
    # Leak detection stays on: a leak fails the test that leaks.
    run_ctest "$BUILD/asan" -LE "nosan|managed"
    echo "== scheduler, ring buffer, allocator, loading and script-component tests under ThreadSanitizer =="
    TSAN_OPTIONS="halt_on_error=1" run_ctest "$BUILD/tsan" -R "$TSAN_TESTS"
    [[ -n "$FAILED_NAMES" ]] && printf 'failed:\n%s' "$FAILED_NAMES"
    echo "tests: $PASSED passed, $FAILED failed"
    [[ $FORMAT_OK -eq 1 ]] || echo "format: sources are not formatted (see above)"
    [[ $FAILED -eq 0 && $FORMAT_OK -eq 1 ]]
    ;;
  run)
    # The player, and the sample data folder its build writes; a window when
    # DISPLAY names a display, headless otherwise. A later switch wins.
    shift
    # A configured build folder is reused: the build step re-runs CMake itself when a
    # CMakeLists.txt changed.
    [[ -f "$BUILD/release/build.ninja" ]] || cmake -S "$ROOT" -B "$BUILD/release" -G Ninja >/dev/null
    cmake --build "$BUILD/release" -j "$JOBS" --target norva-player SampleData
    # Headless, the sample plays its six seconds (30 frames a game second).
    mode=(--headless --frames 180)
    [[ -n "${DISPLAY:-}" ]] && mode=(--windowed)
    exec "$BUILD/release/Classes/norva-player" "${mode[@]}" "$@" "$(realpath "$BUILD/release/SampleData")"
    ;;
  *)
    echo "usage: tools/setup.sh [build|test|run [player switches...]]" >&2; exit 2 ;;
esac
