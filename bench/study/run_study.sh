#!/usr/bin/env bash
# The study's whole-process figures on an X display (Xvfb with openbox and a D-Bus session of
# its own, a private HOME): the prototype, Qt's box and KWrite open the same Windows-1252 files;
# each run prints "program MB first_ms end_ms peak_kib". Needs xvfb, openbox, dbus and kwrite.
# Usage: run_study.sh BUILD_BENCH_DIR [runs] [sizes...]
set -euo pipefail
bin=$1/bench/study
runs=${2:-3}
shift $(( $# >= 2 ? 2 : 1 ))
sizes=("${@:-20 50 200}")
[ $# -gt 0 ] || sizes=(20 50 200)
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
       XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
display=:$(( 90 + RANDOM % 100 ))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
export DISPLAY=$display QT_QPA_PLATFORM=xcb
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
openbox >/dev/null 2>&1 &
"$bin/study_viewer" make "$work/empty.txt" 0
for mb in "${sizes[@]}"; do "$bin/study_viewer" make "$work/s$mb.txt" "$mb"; done
geometry=(-qwindowgeometry 1000x700+0+0)
dbus-run-session -- bash -c '
  bin=$1 work=$2 runs=$3; shift 3
  for mb in "$@"; do
    for run in $(seq "$runs"); do
      echo "store $mb $("$bin/study_x_harness" "$work/empty.txt" "$work/s$mb.txt" -- "$bin/study_viewer" store {} -qwindowgeometry 1000x700+0+0)"
      echo "floor $mb $("$bin/study_x_harness" "$work/empty.txt" "$work/s$mb.txt" -- "$bin/study_viewer" floor {} -qwindowgeometry 1000x700+0+0)"
      echo "kwrite $mb $("$bin/study_x_harness" "$work/empty.txt" "$work/s$mb.txt" -- kwrite --encoding windows-1252 -qwindowgeometry 1000x700+0+0 {})"
    done
  done' _ "$bin" "$work" "$runs" "${sizes[@]}"
