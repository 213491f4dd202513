#!/usr/bin/env bash
# Sets up the machine, builds every target and runs every test:
#   ./build        every target; the GoogleTest suite and the host checks;
#   ./build/asan   the GoogleTest suite alone, whole, under AddressSanitizer
#                  and UndefinedBehaviorSanitizer;
#   ./build/tsan   the GoogleTest suite alone, its threaded tests under
#                  ThreadSanitizer (those whose suite or own name starts
#                  with "Threaded", see tests/CMakeLists.txt).
# The sanitizer folders are built and run while the main tests run. The tests
# that play in real time on a JACK server (CTest label "realtime") come last,
# alone, once everything else of this command has finished, so that no build
# or test of ours competes with them for the machine.
# PLINKORA_SANITIZER_RUNS=0 leaves the sanitizer folders out. A ctest run that
# finds no test fails.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${PLINKORA_BUILD_DIR:-$ROOT/build}"
JOBS="${PLINKORA_JOBS:-$(nproc)}"
WITH_SANITIZERS="${PLINKORA_SANITIZER_RUNS:-1}"

if [ "${1:-}" != "--in-display" ]; then
    bash "$ROOT/scripts/setup.sh"
    bash "$ROOT/scripts/build.sh"

    if [ -z "${DISPLAY:-}" ]; then
        # Tests that open windows need an X server with a window manager.
        exec xvfb-run -a -s "-screen 0 1280x1024x24" \
            bash "$ROOT/scripts/with-wm.sh" bash "$ROOT/scripts/test.sh" --in-display
    fi
fi

# One sanitizer folder: configure, build the test binary alone, run it.
# Everything goes to <folder>/build.log and <folder>/ctest.log.
sanitizer_run() {
    local name="$1" sanitizers="$2" jobs="$3" dir="$BUILD_DIR/$1"
    mkdir -p "$dir"
    if ! PLINKORA_BUILD_DIR="$dir" PLINKORA_JOBS="$jobs" bash "$ROOT/scripts/build.sh" \
             -DPLINKORA_TESTS_ONLY=ON -DPLINKORA_SANITIZERS="$sanitizers" > "$dir/build.log" 2>&1; then
        echo "The $name build failed:" > "$dir/ctest.log"
        tail -n 40 "$dir/build.log" >> "$dir/ctest.log"
        return 1
    fi
    ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs" > "$dir/ctest.log" 2>&1
}

pids=()
names=()
if [ "$WITH_SANITIZERS" != "0" ]; then
    half=$(( JOBS > 1 ? JOBS / 2 : 1 ))
    sanitizer_run asan address,undefined "$half" & pids+=($!); names+=(asan)
    sanitizer_run tsan thread "$half" & pids+=($!); names+=(tsan)
fi

status=0
ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error -j "$JOBS" -LE realtime || status=1

for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
        status=1
    fi
    echo
    echo "==== ${names[$i]}: $BUILD_DIR/${names[$i]} (build log: build.log) ===="
    cat "$BUILD_DIR/${names[$i]}/ctest.log"
done

echo
echo "==== real-time tests, alone on the machine ===="
ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error -L realtime || status=1

exit "$status"
