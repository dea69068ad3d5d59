#!/usr/bin/env bash
# Builds the tests with a sanitizer, in a build directory of its own, and runs them offscreen:
#   tools/sanitizers/run.sh address [ctest arguments...]   ASan and UBSan, in build-asan
#   tools/sanitizers/run.sh thread [ctest arguments...]    TSan, in build-tsan
# JOBS sets the parallel jobs (3). The normal build and ./test.sh are not touched.
set -euo pipefail
kind=${1:?"address or thread"}
shift
case "$kind" in
address) dir=build-asan ;;
thread) dir=build-tsan ;;
*) echo "address or thread, not $kind" >&2; exit 2 ;;
esac
cd "$(dirname "$0")/../.."
root=$PWD
jobs=${JOBS:-3}
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
# -O1 keeps the reports' stacks readable and the build within a shared machine's budget.
cmake -S . -B "$dir" -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DZARVO_SANITIZE="$kind" -DZARVO_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" -j "$jobs"

export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
# Qt, fontconfig and GLib keep allocations for the life of the process by design: leaks are
# looked at on request (ASAN_OPTIONS=detect_leaks=1), not in every run. The browser engine frees
# some of its own objects with a sized delete of another size, which is not ours to mend.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=0:new_delete_type_mismatch=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$root/tools/sanitizers/ubsan.supp}
export TSAN_OPTIONS=${TSAN_OPTIONS:-suppressions=$root/tools/sanitizers/tsan.supp:second_deadlock_stack=1:halt_on_error=0:exitcode=66:die_after_fork=0}
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then XDG_RUNTIME_DIR=$(mktemp -d); chmod 700 "$XDG_RUNTIME_DIR"; export XDG_RUNTIME_DIR; fi
cd "$dir"
exec ctest --output-on-failure --timeout 600 -j "$jobs" "$@"
