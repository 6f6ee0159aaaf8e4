#!/bin/bash
# The benchmark, run by "make bench" once everything is built: each figure beside its floor as a
# ratio (the median of paired runs, with the least and the greatest), over three sizes where a
# figure depends on a file's size. Machines are shared and noisy, so it never fails on a figure;
# only a benchmark that cannot run makes it fail.
#
#   tools/bench/run-bench.sh [PAIRS]    PAIRS: start-up pairs under Wine (default 15)
set -eu -o pipefail
cd "$(dirname "$0")/../.."
pairs=${1:-15}

echo "== Native figures (a Release build of the programs' logic, real files in build/bench/work)"
echo
build/bench/tools/bench/bench_native build/bench/work

echo "== Start-up figures (the x86-64 builds, in a private Wine session of their own)"
echo
session=build/win64/bench-wine
BRK_WINE_ENV=$PWD/$session/session.env tests/wine-session.sh run "$session" -- \
  cmake/wine-run.sh build/win64/tools/bench/start_waiter.exe "$pairs"

echo "== The deliverables as built (goal: at most 512 KB each)"
echo
kb() { echo "$(( ($(stat -c %s "$1") + 512) / 1024 )) KB"; }
for entry in "Halvorn x86-64:build/win64/halvorn/Halvorn.exe:x86_64" "Larkspire x86:build/win32/larkspire/Larkspire.exe:i686"; do
  IFS=: read -r name exe arch <<<"$entry"
  imports=$("$arch-w64-mingw32-objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort | tr '\n' ' ')
  debug=""
  [ -f "$exe.debug" ] && debug=", symbols in $(basename "$exe").debug ($(kb "$exe.debug"))"
  printf '  %-16s %7s%s\n' "$name" "$(kb "$exe")" "$debug"
  printf '  %-16s imports %s\n' "" "$imports"
done
