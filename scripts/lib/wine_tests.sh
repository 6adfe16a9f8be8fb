#!/usr/bin/env bash
# Runs the Windows build under Wine (called by scripts/windows):
#   1. every test of BUILD_DIR under wine64;
#   2. tarvik.exe crawls the demo site (served by the Linux build) into a
#      folder whose path has Chinese characters and a space: every picture
#      saved, under the same names as a Linux crawl of the same site gives;
#   3. a second run resumes without asking for a single picture;
#   4. Ctrl-C (the console's control event; Wine turns SIGINT into it) stops
#      a crawl cleanly: exit status 130, no partial file;
#   5. Chinese text shows as itself in a console (Wine makes one when the
#      program runs on a terminal: `script` gives it one) and reaches a file
#      as UTF-8;
#   6. the window (tests labelled "display") on a virtual display, and how
#      long tarvik.exe takes to show it on the demo site.
#   scripts/lib/wine_tests.sh BUILD_DIR WINEPREFIX
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$1
export WINEPREFIX=$2 WINEDEBUG=-all
wine=/usr/lib/wine/wine64
exe=$build/src/app/tarvik.exe

# Wine's first start in a fresh prefix takes several seconds: once, here.
mkdir -p "$WINEPREFIX"
"$wine" wineboot -i >/dev/null 2>&1 || true

began=$SECONDS
ctest --test-dir "$build" -j2 --timeout 120 --output-on-failure -LE display
echo "windows: the tests passed under Wine in $((SECONDS - began)) s" \
  "($(ctest --test-dir "$build" -N -LE display | sed -n 's/^Total Tests: //p') test programs)"

# The program itself: a 64-bit Windows executable that answers as on Linux.
x86_64-w64-mingw32-objdump -f "$exe" | grep -q 'file format pei-x86-64' ||
  { echo "windows: $exe is not a 64-bit Windows program" >&2; exit 1; }
version=$("$wine" "$exe" --version | tr -d '\r')
[[ $version == "tarvik "* ]] || { echo "windows: --version said '$version'" >&2; exit 1; }
"$wine" "$exe" --help | grep -q -- '--headless' ||
  { echo "windows: --help does not list --headless" >&2; exit 1; }
echo "windows: $exe is PE32+ x86-64; --version says '$version'; --help lists the options"

# The demo site comes from the Linux build, which CI has built just before.
linux=build/src/app/tarvik
# The Linux build, with the system compiler (scripts/windows exports MinGW-w64's).
[[ -x $linux ]] || env -u CC -u CXX -u AR -u RANLIB scripts/setup
work=$(mktemp -d "${TMPDIR:-/tmp}/tarvik-wine.XXXXXX")
site_pid=""
cleanup() {
  [[ -n $site_pid ]] && kill -INT "$site_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_site() {  # start_site LOG ARGS...: serves a demo site; sets site_pid and port
  local log=$1; shift
  "$linux" --serve-demo --port 0 "$@" >"$log" 2>&1 &
  site_pid=$!
  port=""
  for _ in $(seq 100); do
    port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9][0-9]*\).*/\1/p' "$log")
    [[ -n $port ]] && return 0
    sleep 0.1
  done
  echo "windows: the demo site did not start" >&2; cat "$log" >&2; exit 1
}
stop_site() {  # stop_site LOG: stops it; sets asked, how many pictures it was asked for
  kill -INT "$site_pid"
  wait "$site_pid" || true
  site_pid=""
  asked=$(sed -n 's/.* pictures=\([0-9][0-9]*\) .*/\1/p' "$1")
}
crawl_args() {
  echo --headless --quiet --site http://www.example.com/ --image-base http://img.example.com/pic/ \
    --connect-to "www.example.com:80:127.0.0.1:$port" --connect-to "img.example.com:80:127.0.0.1:$port"
}
pictures_under() { (cd "$1" && find . -type f -name '*.jpg' | LC_ALL=C sort); }

out="$work/下载 目录"
start_site "$work/site1.log"
# shellcheck disable=SC2046
"$linux" $(crawl_args) --out "$work/linux" >/dev/null
stop_site "$work/site1.log"
start_site "$work/site2.log"
began=$SECONDS
# shellcheck disable=SC2046
"$wine" "$exe" $(crawl_args) --out "$out" >"$work/crawl1.out" 2>&1 || {
  cat "$work/crawl1.out" >&2; echo "windows: the crawl under Wine failed" >&2; exit 1; }
stop_site "$work/site2.log"
saved=$(pictures_under "$out" | wc -l)
if ! diff <(pictures_under "$work/linux") <(pictures_under "$out") >"$work/names.diff"; then
  head -20 "$work/names.diff" >&2
  echo "windows: the pictures' names differ from a Linux crawl of the same site" >&2; exit 1
fi
echo "windows: tarvik.exe saved all $saved pictures ($asked asked for) in $((SECONDS - began)) s," \
  "named as on Linux"

start_site "$work/site3.log"
# shellcheck disable=SC2046
"$wine" "$exe" $(crawl_args) --out "$out" >"$work/crawl2.out" 2>&1 || {
  cat "$work/crawl2.out" >&2; echo "windows: the second crawl under Wine failed" >&2; exit 1; }
stop_site "$work/site3.log"
if [[ $asked != 0 ]]; then
  echo "windows: the second crawl asked for $asked pictures (expected none)" >&2; exit 1
fi
echo "windows: the second run resumed without asking for a picture"

start_site "$work/site4.log" --latency 50
# shellcheck disable=SC2046
"$wine" "$exe" $(crawl_args) --out "$work/stopped" >"$work/crawl3.out" 2>&1 &
crawler=$!
for _ in $(seq 200); do
  [[ $(find "$work/stopped" -name '*.jpg' 2>/dev/null | wc -l) -ge 20 ]] && break
  sleep 0.1
done
pkill -INT -f 'tarvik.exe --headless' || true
status=0
wait "$crawler" || status=$?
stop_site "$work/site4.log"
partial=$(find "$work/stopped" -name '*.part' | wc -l)
kept=$(find "$work/stopped" -name '*.jpg' | wc -l)
if [[ $status -ne 130 || $partial -ne 0 ]]; then
  cat "$work/crawl3.out" >&2
  echo "windows: Ctrl-C gave exit status $status and $partial partial files (expected 130, 0)" >&2
  exit 1
fi
echo "windows: Ctrl-C stopped the crawl cleanly (exit 130, $kept whole pictures, no partial file)"

# A message that names a folder with Chinese characters, to a console and to a file.
missing="$out/无"
expected='下载 目录\无'  # as the program names it; script's header has it with "/"
script -qec "$(printf '%q ' "$wine" "$exe" --report --out "$missing")" "$work/console.txt" \
  >/dev/null 2>&1 || true
"$wine" "$exe" --report --out "$missing" 2>"$work/file.txt" || true
for where in console file; do
  if ! grep -qF "$expected" "$work/$where.txt"; then
    cat -v "$work/$where.txt" >&2
    echo "windows: the $where did not show \"$expected\" as itself" >&2
    exit 1
  fi
done
echo "windows: Chinese text shows as itself in a console and reaches a file as UTF-8"

# The window on a virtual display. Windows links a Chinese font to the dialog
# fonts; this prefix gets the same from Debian's font, so captions are drawn.
for font in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif" "Segoe UI"; do
  "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
    /v "$font" /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f >/dev/null 2>&1
done
display=""
for n in $(seq 150 190); do
  if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then display=":$n"; break; fi
done
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; cleanup' EXIT
export DISPLAY=$display
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
# A Wine session draws on the display it started with: a new one for this.
/usr/lib/wine/wineserver -k 2>/dev/null || true
/usr/lib/wine/wineserver -w 2>/dev/null || true
began=$SECONDS
ctest --test-dir "$build" --timeout 300 --output-on-failure -L display
echo "windows: the window's tests passed under Wine in $((SECONDS - began)) s"

# From tarvik.exe (which hands over to tarvik-window.exe) to the window on
# screen: the first start also starts Wine's own desktop processes, so it
# is shown apart from the three after it.
window_start_ms() {
  local start end shown=""
  start=$(date +%s%N)
  "$wine" "$exe" --demo --out "$work/window" >"$work/window.out" 2>&1 &
  for _ in $(seq 500); do
    if xdotool search --onlyvisible --name '^Tarvik' >/dev/null 2>&1; then shown=1; break; fi
    sleep 0.02
  done
  end=$(date +%s%N)
  pkill -f 'tarvik-window.exe' || true
  for _ in $(seq 100); do pgrep -f 'tarvik-window.exe' >/dev/null || break; sleep 0.05; done
  [[ -n $shown ]] || { cat "$work/window.out" >&2; echo "windows: the window did not show" >&2; exit 1; }
  echo $(((end - start) / 1000000))
}
first=$(window_start_ms)
times=()
for _ in 1 2 3; do times+=("$(window_start_ms)"); done
echo "windows: tarvik.exe showed its window on the demo site in ${times[*]} ms under Wine" \
  "(the first start, with Wine's desktop, ${first} ms)"
