#!/usr/bin/env bash
# Installs the build into a temporary prefix and validates the desktop entry and metainfo.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/kovra share/applications/se.harvlund.kovra.desktop share/metainfo/se.harvlund.kovra.metainfo.xml \
         share/icons/hicolor/scalable/apps/se.harvlund.kovra.svg; do
  [ -f "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done
[ -x "$prefix/bin/kovra" ] || { echo "bin/kovra is not executable"; exit 1; }
desktop-file-validate "$prefix/share/applications/se.harvlund.kovra.desktop"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/se.harvlund.kovra.metainfo.xml"
echo "install: ok"
