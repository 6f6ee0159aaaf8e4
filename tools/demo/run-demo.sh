#!/bin/bash
# Lays out a demo stack and runs the service utility and the FTP controller in it under Wine.
#
#   tools/demo/run-demo.sh BUILD DEMO
#
# BUILD is the x86-64 Windows build folder (build/win64): its Halvorn.exe, its Larkspire.exe (the
# x86-64 build of the FTP controller: 32-bit programs cannot run under this Wine) and the
# stand-ins of the stack's servers. DEMO receives the stack (DEMO/Moorvale, laid out afresh from
# tools/demo/stack at every run), the Wine session (DEMO/wine) and the screenshots.
#
# With $DISPLAY set the programs open there and the demo runs until both windows are closed.
# Without it they run on a private Xvfb display: the demo waits until both windows are up, saves
# screenshots under DEMO/screenshots and ends. Either way the Wine session, and with it every
# program and service started in it, ends with the demo.
set -euo pipefail

usage() { echo "usage: $0 BUILD DEMO" >&2; exit 2; }
[ $# -eq 2 ] || usage

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
mkdir -p "$2"
demo=$(cd "$2" && pwd)
root=$demo/Moorvale
session=$demo/wine
shots=$demo/screenshots
templates=$here/stack
window_wait_seconds=60

halvorn=$build/halvorn/Halvorn.exe
larkspire=$build/larkspire/Larkspire.exe
stand_ins=$build/tools/stand-ins
for program in "$halvorn" "$larkspire" "$stand_ins/httpd_z.exe" "$stand_ins/mysqld_z.exe" \
               "$stand_ins/FileZilla Server.exe" "$stand_ins/FileZilla Server Interface.exe"; do
  [ -f "$program" ] || { echo "demo: $program is missing; build the x86-64 programs first (make build-win64)" >&2; exit 1; }
done
file -b "$larkspire" | grep -q 'x86-64' || { echo "demo: $larkspire is not an x86-64 program" >&2; exit 1; }

# The FTP port: a high one that nothing on this machine holds (Wine's sockets are the host's).
free_port() {
  python3 - <<'PY'
import socket
for port in range(40021, 40121):
    with socket.socket() as probe:
        try:
            probe.bind(("0.0.0.0", port))
        except OSError:
            continue
        print(port)
        break
PY
}

lay_out_stack() {
  local port=$1
  rm -rf "$root"
  mkdir -p "$root"
  cp -R "$templates/." "$root/"
  # A stack comes from Windows: its text files end their lines in CR LF.
  find "$root" -type f -exec sed -i 's/$/\r/' {} +
  sed -i "s/@FTP_PORT@/$port/" "$root/fz_server/fz_portable/zk_fz.ini" "$root/fz_server/fz_portable/FileZilla Server.xml"
  mkdir -p "$root/core/apache2/bin" "$root/core/mysql/bin" "$root/ssl" "$root/tmp" "$root/fz_server/fz_root"
  cp "$stand_ins/httpd_z.exe" "$root/core/apache2/bin/"
  cp "$stand_ins/mysqld_z.exe" "$root/core/mysql/bin/"
  cp "$stand_ins/FileZilla Server.exe" "$stand_ins/FileZilla Server Interface.exe" "$root/fz_server/fz_portable/"
  cp "$halvorn" "$root/"
  cp "$larkspire" "$root/fz_server/"
}

# The X window id of a top-level window with exactly that title, or nothing.
window_id() {
  xwininfo -root -tree 2>/dev/null | awk -v title="\"$1\":" 'index($0, title) { print $1; exit }'
}

# An earlier demo's session would hold the old tree's programs.
"$repo/tests/wine-session.sh" stop "$session"
port=$(free_port)
[ -n "$port" ] || { echo "demo: no free port between 40021 and 40120 for the FTP server" >&2; exit 1; }
lay_out_stack "$port"
echo "Demo stack laid out in $root (FTP port $port)"

visible=${DISPLAY:-}
[ -n "$visible" ] && export BRK_DISPLAY=$visible
trap '"$repo/tests/wine-session.sh" stop "$session"' EXIT
trap 'exit 130' INT TERM
"$repo/tests/wine-session.sh" start "$session"
# shellcheck source=/dev/null
. "$session/session.env"
if [ -n "$visible" ]; then
  # On a person's desktop the window manager should frame, move and minimise the windows (the
  # session's prefix leaves that to Wine, for test displays without a window manager).
  ${BRK_WINE_NORAND:-} /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d Y /f </dev/null >/dev/null 2>&1
fi

# Both programs, each from its place in the stack. On a private display the FTP controller comes
# first and the service utility opens over it, so that a start-up dialog of the one does not hide
# the other's window in the screenshots.
titles=("Kestrane FileZilla Controller" "Brackwell Service")
names=("larkspire" "halvorn")
programs=("$root/fz_server/Larkspire.exe" "$root/Halvorn.exe")
pids=()
ids=("" "")
for i in 0 1; do
  ( cd "$(dirname "${programs[$i]}")" && exec ${BRK_WINE_NORAND:-} /usr/lib/wine/wine64 "${programs[$i]}" </dev/null >"$demo/${names[$i]}.log" 2>&1 ) &
  pids+=($!)
  [ -n "$visible" ] && continue
  for ((waited = 0; waited < window_wait_seconds * 4; waited++)); do
    ids[i]=$(window_id "${titles[$i]}")
    [ -n "${ids[$i]}" ] && break
    kill -0 "${pids[$i]}" 2>/dev/null || break  # it ended without a window
    sleep 0.25
  done
done

if [ -n "$visible" ]; then
  echo "Halvorn and Larkspire are running on $visible. Close both windows to end the demo (Ctrl+C ends it at once)."
  wait "${pids[@]}" || true
  exit 0
fi
sleep 1  # the first paint

mkdir -p "$shots"
rm -f "$shots"/*.png
import -display "$DISPLAY" -window root "$shots/screen.png"
saved=("$shots/screen.png")
missing=0
for i in 0 1; do
  if [ -n "${ids[$i]}" ]; then
    import -display "$DISPLAY" -window "${ids[$i]}" "$shots/${names[$i]}.png"
    saved+=("$shots/${names[$i]}.png")
  else
    echo "demo: the window \"${titles[$i]}\" did not come up (see $demo/${names[$i]}.log)" >&2
    missing=1
  fi
done
echo "Screenshots saved:"
printf '  %s\n' "${saved[@]}"
exit "$missing"
