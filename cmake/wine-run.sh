#!/bin/sh
# Runs a cross-built Windows program under 64-bit Wine, inside the session that
# tests/wine-session.sh started for this build folder (its prefix and display).
d=$(dirname -- "$1")
env_file=${BRK_WINE_ENV:-}
if [ -z "$env_file" ]; then
  # The build folder's session, found upwards from the program's own folder.
  while [ "$d" != "/" ] && [ "$d" != "." ] && [ ! -f "$d/wine/session.env" ]; do d=$(dirname -- "$d"); done
  env_file="$d/wine/session.env"
fi
if [ ! -f "$env_file" ]; then
  echo "wine-run: no Wine session for $1; run the tests through tests/wine-session.sh run <build>/wine -- ctest ..." >&2
  exit 125
fi
. "$env_file"
# Without address randomisation where the session could switch it off (see tests/wine-session.sh).
exec ${BRK_WINE_NORAND:-} /usr/lib/wine/wine64 "$@"
