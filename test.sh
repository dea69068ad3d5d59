#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test on Qt's offscreen platform.
# Where the machine allows it (root), the tests run in a network namespace of their own that has
# only loopback, so nothing a test starts can reach another address; elsewhere they run as they are.
set -euo pipefail
cd "$(dirname "$0")"

./tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build

export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then XDG_RUNTIME_DIR=$(mktemp -d); chmod 700 "$XDG_RUNTIME_DIR"; export XDG_RUNTIME_DIR; fi
jobs=$(nproc 2>/dev/null || echo 2)
cd build
run_tests=(ctest --output-on-failure --timeout 300 -j "$jobs")

# A new namespace starts with its loopback down: it is brought up inside before the tests run.
if [ -z "${ZARVO_TESTS_ISOLATED:-}" ] && command -v unshare >/dev/null && command -v ip >/dev/null \
  && unshare --net true 2>/dev/null; then
  exec unshare --net env ZARVO_TESTS_ISOLATED=1 bash -c 'ip link set lo up && exec "$@"' bash "${run_tests[@]}"
fi
exec "${run_tests[@]}"
