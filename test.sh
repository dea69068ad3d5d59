#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test on Qt's offscreen platform: the
# fast tests first, then those labelled "slow" as a group of their own.
# Where the machine allows it (root), the tests run in a network namespace of their own that has
# only loopback, so nothing a test starts can reach another address; elsewhere they run as they are.
set -euo pipefail
cd "$(dirname "$0")"

if [ -z "${ZARVO_TESTS_ISOLATED:-}" ]; then
  ./tools/install-deps.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build

  # A new namespace starts with its loopback down: it is brought up inside before the tests run.
  if command -v unshare >/dev/null && command -v ip >/dev/null && unshare --net true 2>/dev/null; then
    exec unshare --net env ZARVO_TESTS_ISOLATED=1 bash -c 'ip link set lo up && exec "$0"' "$0"
  fi
fi

export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then XDG_RUNTIME_DIR=$(mktemp -d); chmod 700 "$XDG_RUNTIME_DIR"; export XDG_RUNTIME_DIR; fi
jobs=$(nproc 2>/dev/null || echo 2)
cd build
status=0
ctest --output-on-failure --timeout 300 -j "$jobs" -LE slow || status=$?
ctest --output-on-failure --timeout 300 -j "$jobs" -L slow || status=$?
exit "$status"
