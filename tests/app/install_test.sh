#!/usr/bin/env bash
# Installs the build into a temporary prefix and validates the desktop entry and metainfo.
set -euo pipefail
build=$1
id=se.harvlund.kovra
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
desktop=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml
for f in bin/kovra share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg share/man/man1/kovra.1.gz share/doc/kovra/copyright; do
  [ -f "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done
[ -x "$prefix/bin/kovra" ] || { echo "bin/kovra is not executable"; exit 1; }
desktop-file-validate "$desktop"
appstreamcli validate --no-net --pedantic "$metainfo"

# A Swedish desktop shows Swedish names, and docks match the windows to the launcher: by the
# window class on X11 (Qt's is the program's name), by the desktop file id elsewhere.
need() { grep -qxF "$2" "$1" || { echo "$(basename "$1") lacks: $2"; exit 1; }; }
need "$desktop" 'Name[sv]=kovra'
grep -qx 'Comment\[sv\]=..*' "$desktop" || { echo "$id.desktop lacks Comment[sv]"; exit 1; }
need "$desktop" "StartupWMClass=$(basename "$prefix/bin/kovra")"
grep -q '<name xml:lang="sv">kovra</name>' "$metainfo" || { echo "metainfo lacks the Swedish name"; exit 1; }
grep -q '<summary xml:lang="sv">..*</summary>' "$metainfo" || { echo "metainfo lacks the Swedish summary"; exit 1; }
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  { echo "metainfo launches another desktop file"; exit 1; }
echo "install: ok"
