#!/usr/bin/env bash
# The test command (`make test`): runs every stage, each in its own build folder, prints a
# summary with the time of each and exits non-zero when any failed. Each stage's output is
# kept in build-logs/<stage>.log and its tail shown when it fails.
#   scripts/test.sh [STAGE...]   the stages: format unit sanitizers threads fuzz windows
#                                (default all)
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
ctest_jobs=${CTEST_JOBS:-4}
build=${BUILD:-build}
asan_build=${ASAN_BUILD:-build-asan}
fuzz_build=${FUZZ_BUILD:-build-fuzz}
tsan_build=${TSAN_BUILD:-build-tsan}
logs=$PWD/build-logs
mkdir -p "$logs"
stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=(format unit sanitizers threads fuzz windows)

# The sources git tracks, as the project's .clang-format lays them out.
stage_format() {
    git ls-files -z '*.cpp' '*.h' '*.c' '*.hpp' | xargs -0 clang-format --dry-run --Werror
}

# Unit, integration and end-to-end tests of the Linux build, warnings as errors.
# The run folder as generated is kept aside before the cases write into it (replays), for the
# instrumented builds below.
stage_unit() {
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVRIN_WERROR=ON &&
        cmake --build "$build" -j "$jobs" &&
        rm -rf "$build/run-generated" && cp -a "$build/run" "$build/run-generated" &&
        (cd "$build" && ctest --output-on-failure -j "$ctest_jobs")
}

# The unit and integration tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
# at -O1: the whole races of the race and screen tests take minutes unoptimised. Debug
# information is line tables alone (-g1), all that a report's stack shows.
stage_sanitizers() {
    cmake -S . -B "$asan_build" -DCMAKE_BUILD_TYPE=Debug -DTALVRIN_SANITIZE=ON \
        -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DCMAKE_C_FLAGS_DEBUG="-g1 -O1" \
        -DTALVRIN_BENCH=OFF -DTALVRIN_WERROR=ON &&
        cmake --build "$asan_build" -j "$jobs" &&
        (cd "$asan_build" && ctest --output-on-failure -j "$ctest_jobs" -LE e2e)
}

# The run folder of the unit stage's build as generated, where there is one, for the
# instrumented builds below: the asset generator is built and run once more under
# AddressSanitizer, not in every stage.
host_run_dir() {
    if [ -f "$build/assets.stamp" ] && [ -d "$build/run-generated" ]; then
        echo "-DTALVRIN_HOST_RUN_DIR=$(cd "$build" && pwd)/run-generated"
    else
        echo "-UTALVRIN_HOST_RUN_DIR"
    fi
}

# The present thread and the race's worker beside the game's thread under ThreadSanitizer,
# through SDL's X11 driver: the X11 window's cases, the worker's and the race's frames composed
# ahead, one solo race and the window destroyed from outside. Only what they run is built, at
# -O1 with line tables alone.
stage_threads() {
    cmake -S . -B "$tsan_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVRIN_TSAN=ON \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-g1 -O1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-g1 -O1" \
        -DTALVRIN_BENCH=OFF -DTALVRIN_WERROR=ON "$(host_run_dir)" &&
        cmake --build "$tsan_build" -j "$jobs" \
            --target talvrin test_backend_sdl test_race test_platform &&
        (cd "$tsan_build" && ctest --output-on-failure -j "$ctest_jobs" \
            -R '^(backend_sdl\.X11Window|platform\.Worker\..*|race\.AheadView\..*|e2e_solo_race|e2e_window_gone)$')
}

# Short bounded runs of the libFuzzer targets from their corpora.
stage_fuzz() {
    CC=clang CXX=clang++ cmake -S . -B "$fuzz_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTALVRIN_FUZZ=ON -DTALVRIN_BENCH=OFF -DTALVRIN_WERROR=ON "$(host_run_dir)" &&
        cmake --build "$fuzz_build" -j "$jobs" --target talvrin_fuzz_targets &&
        (cd "$fuzz_build" && ctest --output-on-failure -j "$ctest_jobs" -L fuzz)
}

# The Windows build's tests under Wine, cross-play with Linux included. The run folder and the
# Linux program come from the unit stage's build where there is one.
stage_windows() {
    if [ -f "$build/CMakeCache.txt" ]; then
        TALVRIN_NATIVE_BUILD=$(cd "$build" && pwd) TALVRIN_WERROR=ON scripts/windows.sh test
    else
        TALVRIN_WERROR=ON scripts/windows.sh test
    fi
}

# The first `ip netns add` on a machine makes /run/netns a mount point; two made side by side
# then race, and one script's namespace can end up hidden under the other's mount. Make it once
# here, before the end-to-end scripts run side by side.
if [ "$(id -u)" = 0 ] && command -v ip >/dev/null; then
    ip netns add "talvrin-first-$$" 2>/dev/null && ip netns del "talvrin-first-$$"
fi

failed=()
summary=()
for stage in "${stages[@]}"; do
    if ! declare -F "stage_$stage" >/dev/null; then
        echo "test.sh: no stage $stage (format unit sanitizers threads fuzz windows)" >&2
        exit 2
    fi
    echo "=== $stage"
    started=$(date +%s)
    if "stage_$stage" >"$logs/$stage.log" 2>&1; then
        result=passed
    else
        result=FAILED
        failed+=("$stage")
        tail -n 60 "$logs/$stage.log"
    fi
    line=$(printf '%-11s %-7s %5d s   %s' "$stage" "$result" $(($(date +%s) - started)) "$logs/$stage.log")
    echo "$line"
    summary+=("$line")
done

echo
echo "=== summary"
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
    echo "failed: ${failed[*]}"
    exit 1
fi
echo "all stages passed"
