#!/bin/bash
# Checks the two deliverables as files, as Windows will see them:
#   tests/check-deliverables.sh HALVORN_EXE LARKSPIRE_X86_EXE
# Halvorn.exe: PE32+ x86-64, GUI subsystem, manifest asking for requireAdministrator.
# Larkspire.exe (the i686 build): PE32 i386, GUI subsystem, manifest asking for asInvoker.
# Both: only Windows' own DLLs imported (a portable stack carries no runtime DLLs), none of those
# that only some work needs, no debugging data, and the version strings the programs are released
# with. Prints PASS/FAIL per check; exit 1 on any FAIL.
set -u
[ $# -eq 2 ] || { echo "usage: $0 HALVORN_EXE LARKSPIRE_X86_EXE" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
failures=0

pass() { echo "PASS  $1"; }
fail() { echo "FAIL  $1${2:+: $2}"; failures=$((failures + 1)); }
check() {  # check DESCRIPTION COMMAND...
  local what=$1; shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

# DLLs that every Windows installation has (compared without regard to letter case).
system_dlls="advapi32.dll bcrypt.dll comctl32.dll comdlg32.dll gdi32.dll iphlpapi.dll kernel32.dll msimg32.dll
msvcrt.dll ole32.dll oleaut32.dll psapi.dll shell32.dll shlwapi.dll user32.dll uxtheme.dll version.dll
windowscodecs.dll ws2_32.dll"

# System DLLs that only some of the programs' work needs (the port check, a password change):
# the programs look them up at that moment.
late_dlls="bcrypt.dll iphlpapi.dll ole32.dll oleaut32.dll windowscodecs.dll ws2_32.dll"

check_program() {  # check_program NAME EXE OBJDUMP FORMAT MAGIC LEVEL
  local name=$1 exe=$2 objdump=$3 format=$4 magic=$5 level=$6
  echo "== $name: $exe"
  if [ ! -f "$exe" ]; then fail "$name exists" "no such file"; return; fi
  local headers
  headers=$("$objdump" -p "$exe" 2>&1) || { fail "$name is a PE file" "$headers"; return; }
  check "$name is $format" grep -q "file format $format\$" <<<"$headers"
  check "$name is $magic" grep -Fq "($magic)" <<<"$(grep '^Magic' <<<"$headers")"
  check "$name uses the GUI subsystem" grep -Eq "^Subsystem[[:space:]]+00000002" <<<"$headers"

  local dll foreign=""
  while read -r dll; do
    grep -qiw -- "$dll" <<<"$system_dlls" || foreign="$foreign $dll"
  done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
  if [ -z "$foreign" ]; then pass "$name imports only Windows system DLLs"; else fail "$name imports only Windows system DLLs" "also$foreign"; fi

  # What only some of the work needs is loaded there, not at every start.
  local late=""
  while read -r dll; do
    grep -qiw -- "$dll" <<<"$late_dlls" && late="$late $dll"
  done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
  if [ -z "$late" ]; then pass "$name loads no socket, IP helper, digest or COM DLL at start"; else fail "$name loads no socket, IP helper, digest or COM DLL at start" "imports$late"; fi
  check "$name ships without debugging data" bash -c '! "$1" -h "$2" | grep -q " \.debug_"' _ "$objdump" "$exe"

  local manifest
  manifest=$(python3 "$here/pe_resources.py" manifest "$exe" 2>&1) || { fail "$name has a manifest" "$manifest"; return; }
  # The manifest Windows applies: the language-neutral one when there is one, else the first.
  local applied
  applied=$(awk '/^== manifest .* language 0x0000 ==$/{f=1;next} /^== /{f=0} f' <<<"$manifest")
  [ -n "$applied" ] || applied=$(awk '/^== /{n++;next} n==1' <<<"$manifest")
  check "$name asks for $level" grep -q "level=\"$level\" uiAccess=\"false\"" <<<"$applied"
  check "$name depends on Common-Controls 6" grep -q 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' <<<"$applied"
}

check_version() {  # check_version NAME EXE KEY=VALUE...
  local name=$1 exe=$2; shift 2
  local version
  version=$(python3 "$here/pe_resources.py" version "$exe" 2>&1) || { fail "$name has a version block" "$version"; return; }
  local expected key
  for expected in "$@"; do
    key=${expected%%=*}
    if grep -qxF -- "$expected" <<<"$version"; then
      pass "$name $key"
    else
      fail "$name $key" "expected '${expected#*=}', found '$(grep -m1 "^$key=" <<<"$version" | cut -d= -f2-)'"
    fi
  done
}

check_program Halvorn "$1" x86_64-w64-mingw32-objdump pei-x86-64 PE32+ requireAdministrator
if [ -f "$1" ]; then
  manifest=$(python3 "$here/pe_resources.py" manifest "$1" 2>/dev/null)
  check "Halvorn is per-monitor DPI aware" grep -q '>PerMonitorV2, PerMonitor</dpiAwareness>' <<<"$manifest"
  check_version Halvorn "$1" \
    fixed.FileVersion=2.5.1.0 fixed.ProductVersion=2.5.1.0 translation=0409/1252 \
    "string.040904E4.Comments=Run Brackwell as a Service" \
    string.040904E4.CompanyName=Brackwell \
    "string.040904E4.FileDescription=Halvorn for Brackwell" \
    string.040904E4.FileVersion=2.5.1.0 \
    string.040904E4.ProductName=Halvorn \
    string.040904E4.ProductVersion=2.5.1 \
    string.040904E4.InternalName= string.040904E4.LegalCopyright= string.040904E4.LegalTrademarks= \
    string.040904E4.OriginalFilename=
fi

check_program Larkspire "$2" i686-w64-mingw32-objdump pei-i386 PE32 asInvoker
if [ -f "$2" ]; then
  check_version Larkspire "$2" \
    fixed.FileVersion=1.0.1.3 fixed.ProductVersion=1.0.1.0 translation=0409/1252 \
    "string.040904E4.Comments=Portable FileZilla Server" \
    string.040904E4.CompanyName=Brackwell \
    "string.040904E4.FileDescription=Portable FileZilla for Kestrane Tessaline" \
    string.040904E4.FileVersion=1.0.1.3 \
    string.040904E4.InternalName=Larkspire \
    string.040904E4.OriginalFilename=Larkspire.exe \
    "string.040904E4.ProductName=Kestrane FileZilla Controller" \
    string.040904E4.ProductVersion=1.0.1
  version=$(python3 "$here/pe_resources.py" version "$2" 2>/dev/null)
  check "Larkspire LegalCopyright names Brackwell" grep -q '^string.040904E4.LegalCopyright=.*Brackwell' <<<"$version"
  check "Larkspire LegalTrademarks names Brackwell" grep -q '^string.040904E4.LegalTrademarks=.*Brackwell' <<<"$version"
fi

echo
if [ "$failures" -eq 0 ]; then echo "check-deliverables: all checks passed"; else echo "check-deliverables: $failures check(s) failed"; fi
[ "$failures" -eq 0 ]
