#!/usr/bin/env bash
# Makes the .deb from this build into a temporary folder and checks it.
# Usage: deb_test.sh BUILD VERSION
set -euo pipefail
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# Under a private umask: the package's modes must not depend on the builder's.
umask 077
cpack --config "$1/CPackConfig.cmake" -B "$out" > "$out/cpack.log" || { cat "$out/cpack.log"; exit 1; }
exec bash "$(dirname "${BASH_SOURCE[0]}")/check_deb.sh" "$out"/kovra_*.deb "$2"
