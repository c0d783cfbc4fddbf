#!/usr/bin/env bash
# Runs a fuzz target once over every file of the given folders (seeds and regressions).
set -euo pipefail
target=$1; shift
files=()
for dir in "$@"; do
  [ -d "$dir" ] || continue
  while IFS= read -r -d '' f; do files+=("$f"); done < <(find "$dir" -type f -print0)
done
[ ${#files[@]} -gt 0 ] || { echo "no inputs for $target"; exit 1; }
exec "$target" -runs=1 "${files[@]}"
