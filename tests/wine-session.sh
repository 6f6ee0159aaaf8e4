#!/bin/bash
# A private Wine session for the Windows tests: an Xvfb display, a Wine prefix of our own and a
# Wine server that stays up (services need a live session) until "stop".
#
#   tests/wine-session.sh start DIR    # DIR: <build>/wine; writes DIR/session.env
#   tests/wine-session.sh stop DIR
#   tests/wine-session.sh run DIR -- COMMAND...   # start, run the command, stop; keeps its exit code
#
# cmake/wine-run.sh reads DIR/session.env, so every Windows program that ctest starts runs in
# this session.
#
# Address randomisation is switched off for the session's Wine programs where the system allows
# it. Debian's Wine has no preloader to reserve the address of the shared user data page
# (0x7ffe0000), and Linux places the loader's heap at a random address up to 1 GB above the
# loader, which now and then covers that page: the new process then ends at once ("failed to map
# the shared user data", silent under WINEDEBUG=-all, exit code 1; a parent's CreateProcessW
# answers ERROR_INTERNAL_ERROR). Measured here: 2 of 14,400 starts with randomisation, 0 of
# 21,600 without. session.env hands the command that switches it off (BRK_WINE_NORAND) on to
# cmake/wine-run.sh.
set -u
W=/usr/lib/wine
# Wine's own fonts (package fonts-wine): Tahoma for the dialog font, Marlett for the caption
# buttons. This Wine build does not look for them where the package puts them, so the prefix gets
# them where Windows keeps its fonts.
WINE_FONTS=/usr/share/wine/fonts
# Raise when the way the template is made changes: templates made before are then made anew.
TEMPLATE_VERSION=2

# What a prefix template is made from: the way this script makes it, the Wine version and the
# fonts it copies in. A template whose stamp differs is made anew.
template_stamp() {
  echo "template $TEMPLATE_VERSION"
  $W/wine64 --version 2>/dev/null
  if [ -d "$WINE_FONTS" ]; then
    find "$WINE_FONTS" -maxdepth 1 -type f -printf '%f %s %T@\n' | sort
  else
    echo "no Wine fonts"
  fi
}

start() {
  local dir=$1
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  [ -f "$dir/session.env" ] && stop "$dir"
  export WINEPREFIX=$dir/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

  # The display: the one given in BRK_DISPLAY, else a private Xvfb on a free display number.
  local display=${BRK_DISPLAY:-}
  if [ -z "$display" ]; then
    local fifo
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 8 -screen 0 1280x1024x24 -nolisten tcp 8>"$fifo" >/dev/null 2>&1 &
    echo $! > "$dir/xvfb.pid"
    local num
    read -r -t 10 num < "$fifo" || { echo "wine-session: Xvfb did not start" >&2; rm -f "$fifo"; return 1; }
    rm -f "$fifo"
    display=":$num"
  fi
  export DISPLAY=$display

  local norand=""
  if setarch "$(uname -m)" -R true 2>/dev/null; then
    norand="setarch $(uname -m) -R"
  else
    echo "wine-session: address randomisation cannot be switched off here; a Wine program may now and then fail to start" >&2
  fi

  # The prefix: a fresh copy of a template made once per build folder, and again when what it is
  # made from changes (see template_stamp).
  $W/wineserver -k >/dev/null 2>&1; $W/wineserver -w >/dev/null 2>&1
  rm -rf "$WINEPREFIX"; mkdir -p "$WINEPREFIX"
  local stamp
  stamp=$(template_stamp)
  if [ ! -f "$dir/pfx_template.tar" ] || [ "$stamp" != "$(cat "$dir/pfx_template.stamp" 2>/dev/null)" ]; then
    rm -f "$dir/pfx_template.tar" "$dir/pfx_template.stamp"
    $norand $W/wine64 wineboot -i </dev/null >/dev/null 2>&1
    # No window manager here: without Managed=N closing a captioned window waits 2 s.
    $norand $W/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
    $W/wineserver -k >/dev/null 2>&1; $W/wineserver -w >/dev/null 2>&1
    if compgen -G "$WINE_FONTS/*" >/dev/null; then
      mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
      cp "$WINE_FONTS"/* "$WINEPREFIX/drive_c/windows/Fonts/"
    else
      echo "wine-session: Wine's fonts are missing (package fonts-wine): text will not look as on Windows" >&2
    fi
    tar -C "$WINEPREFIX" -cf "$dir/pfx_template.tar.tmp" . && mv "$dir/pfx_template.tar.tmp" "$dir/pfx_template.tar" &&
      echo "$stamp" > "$dir/pfx_template.stamp"
    rm -rf "$WINEPREFIX"; mkdir -p "$WINEPREFIX"
  fi
  tar -C "$WINEPREFIX" -xf "$dir/pfx_template.tar"

  # The server first, with -p, and every helper with its own stdio (they would keep ours open).
  if ! $norand $W/wineserver -p </dev/null >/dev/null 2>&1; then
    echo "wine-session: a Wine server was already running for $WINEPREFIX" >&2
  fi
  # The system's programs (services.exe, ...) start here and inherit the setting.
  $norand $W/wine64 wineboot </dev/null >/dev/null 2>&1
  cat > "$dir/session.env" <<ENV
export WINEPREFIX='$WINEPREFIX'
export DISPLAY='$display'
export WINEDEBUG=-all
export WINEDLLOVERRIDES='mscoree,mshtml='
export BRK_WINE_NORAND='$norand'
ENV
}

stop() {
  local dir=$1
  [ -d "$dir" ] || return 0
  dir=$(cd "$dir" && pwd)
  export WINEPREFIX=$dir/prefix
  if [ -d "$WINEPREFIX" ]; then
    $W/wineserver -k >/dev/null 2>&1
    $W/wineserver -w >/dev/null 2>&1
  fi
  if [ -f "$dir/xvfb.pid" ]; then
    kill "$(cat "$dir/xvfb.pid")" 2>/dev/null
    rm -f "$dir/xvfb.pid"
  fi
  rm -f "$dir/session.env"
}

cmd=${1:-}; dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop|run DIR [-- COMMAND...]" >&2; exit 2; }
case $cmd in
  start) start "$dir" ;;
  stop) stop "$dir" ;;
  run)
    shift 2; [ "${1:-}" = "--" ] && shift
    # One run per session folder at a time: a second one would tear down the first one's prefix
    # and server (start stops a session it finds) and kill its programs mid-test. It waits
    # instead. flock -o keeps the lock out of the session's programs, so a program that outlives
    # the session cannot hold it.
    mkdir -p "$dir"
    if [ -z "${BRK_WINE_SESSION_LOCKED:-}" ]; then
      BRK_WINE_SESSION_LOCKED=1 exec flock -o "$dir/session.lock" "$0" run "$dir" -- "$@"
    fi
    unset BRK_WINE_SESSION_LOCKED
    start "$dir" || exit 1
    trap 'stop "$dir"' EXIT INT TERM
    "$@"
    ;;
  *) echo "usage: $0 start|stop|run DIR [-- COMMAND...]" >&2; exit 2 ;;
esac
