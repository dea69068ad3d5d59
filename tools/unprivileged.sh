#!/usr/bin/env bash
# Runs one test program as an unprivileged user where the tests run as root: file modes do not
# stop root, so tests about unreadable files skip under root and run here instead. Exit 77 means
# skipped, with the reason.
set -uo pipefail
if [ "$(id -u)" != 0 ]; then
  echo "not root: the test already runs unprivileged in its own program"
  exit 77
fi
user=nobody
if ! command -v setpriv >/dev/null || ! id "$user" >/dev/null 2>&1; then
  echo "cannot run as an unprivileged user here (setpriv or the user \"$user\" is missing)"
  exit 77
fi
as_user=(setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups)
if ! "${as_user[@]}" test -x "$1"; then
  echo "the user \"$user\" cannot run $1: a folder above it is closed to others"
  exit 77
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
chown "$user" "$home"
out=$("${as_user[@]}" env HOME="$home" TMPDIR="$home" XDG_RUNTIME_DIR="$home" "$@" 2>&1)
rc=$?
printf '%s\n' "$out"
if [ "$rc" -eq 0 ] && grep -q '\[  SKIPPED \]' <<<"$out"; then
  echo "the test skipped although it ran unprivileged"
  exit 1
fi
exit "$rc"
