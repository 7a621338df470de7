#!/usr/bin/env bash
# Runs the win64 build under wine64: every test binary through CTest, then the harness, whose answers must be
# those the module gives on every platform.
#
# The whole run shares one X display (tests/wine/with-xvfb, with its screenshot service) and one wine server:
# the server is made persistent before the first test and ended after the last, so no test pays for starting
# wine afresh, and no test's windows depend on a server another test is just shutting down.
set -euo pipefail
build=$(realpath "${1:?usage: run_wine_tests.sh build/win64}")
root=$(cd "$(dirname "$0")/../.." && pwd)
export QUENDRA_SHOT_DIR=${QUENDRA_SHOT_DIR:-$build/dialog-screenshots}
if [[ -z ${QUENDRA_XVFB_DISPLAY:-} ]]; then
  exec "$root/tests/wine/with-xvfb" "$0" "$@"
fi

export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
"$root/scripts/wine-run" --prepare
"$root/scripts/wine-run" --server -p
trap '"$root/scripts/wine-run" --server -k 2>/dev/null || true' EXIT
# Wine's own services and desktop start with the first program and stay with the server, holding that
# program's output open: started here with a file for it, so CTest never waits on them for a test's output to end.
started=$build/wine-start.log
if ! "$root/scripts/wine-run" cmd /c exit </dev/null >"$started" 2>&1; then
  echo "wine could not run its first program; it said:" >&2
  cat "$started" >&2
  df -h "$build" >&2
  exit 1
fi

(cd "$build" && ctest --output-on-failure -j 1)

expected="interface version:    4
description:          Quendra
version:              4.0.33 build 415
module type:          2 [mttDataParser]
minimum host version: 4.0
multi-thread support: yes"
actual=$(cd "$build/src/exports" && "$root/scripts/wine-run" ./quendra-host.exe --info | tr -d '\r')
if [[ "$actual" != "$expected" ]]; then
  echo "quendra-host.exe --info under wine differs:" >&2
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  exit 1
fi
echo "quendra-host.exe --info under wine: as expected"
