#!/usr/bin/env bash
# Checks a built kovra .deb without installing it: control fields, no maintainer scripts, strict
# modes, the exact list of files, a stripped binary that answers --version, gzip -9n pages, a
# manual page that renders without warnings, one version everywhere, and lintian.
# Usage: check_deb.sh DEB VERSION
set -euo pipefail
deb=$1
version=$2
id=se.harvlund.kovra
fail() { echo "check_deb: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kovra ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version is $(field Version), the project's is $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
depends=$(field Depends)
# From dpkg-shlibdeps, with versions; and the two that no library links.
for want in 'libqt6widgets6 (>= ' 'libsodium23 (>= ' 'libc6 (>= ' \
            fonts-dejavu-core qt6-translations-l10n; do
  [[ ", $depends," == *", $want"* ]] || fail "Depends lacks $want: $depends"
done
[ -z "$(field Pre-Depends)$(field Recommends)" ] || fail "Pre-Depends or Recommends set"

# The control part: the control file and md5sums only (no maintainer scripts), root's, 0644.
mkdir "$work/control"
dpkg-deb --ctrl-tarfile "$deb" | tar -tv --numeric-owner > "$work/control.list"
awk '$6 != "./" { print $1, $2, $6 }' "$work/control.list" | sort > "$work/control.got"
printf '%s\n' '-rw-r--r-- 0/0 ./control' '-rw-r--r-- 0/0 ./md5sums' > "$work/control.want"
diff -u "$work/control.want" "$work/control.got" || fail "control part differs (above)"

# The files, their modes and owners, exactly.
dpkg-deb --fsys-tarfile "$deb" | tar -tv --numeric-owner |
  awk '{ print $1, $2, $6 }' | sort -k3 > "$work/data.got"
cat > "$work/data.want" <<LIST
drwxr-xr-x 0/0 ./usr/
drwxr-xr-x 0/0 ./usr/bin/
-rwxr-xr-x 0/0 ./usr/bin/kovra
drwxr-xr-x 0/0 ./usr/share/
drwxr-xr-x 0/0 ./usr/share/applications/
-rw-r--r-- 0/0 ./usr/share/applications/$id.desktop
drwxr-xr-x 0/0 ./usr/share/doc/
drwxr-xr-x 0/0 ./usr/share/doc/kovra/
-rw-r--r-- 0/0 ./usr/share/doc/kovra/changelog.gz
-rw-r--r-- 0/0 ./usr/share/doc/kovra/copyright
drwxr-xr-x 0/0 ./usr/share/icons/
drwxr-xr-x 0/0 ./usr/share/icons/hicolor/
drwxr-xr-x 0/0 ./usr/share/icons/hicolor/scalable/
drwxr-xr-x 0/0 ./usr/share/icons/hicolor/scalable/apps/
-rw-r--r-- 0/0 ./usr/share/icons/hicolor/scalable/apps/$id.svg
drwxr-xr-x 0/0 ./usr/share/man/
drwxr-xr-x 0/0 ./usr/share/man/man1/
-rw-r--r-- 0/0 ./usr/share/man/man1/kovra.1.gz
drwxr-xr-x 0/0 ./usr/share/metainfo/
-rw-r--r-- 0/0 ./usr/share/metainfo/$id.metainfo.xml
LIST
# Only a package that names no maintainer overrides lintian's complaint about it.
if [ "$(field Maintainer)" = "not named (build with -DKOVRA_MAINTAINER)" ]; then
  printf '%s\n' 'drwxr-xr-x 0/0 ./usr/share/lintian/' 'drwxr-xr-x 0/0 ./usr/share/lintian/overrides/' \
    '-rw-r--r-- 0/0 ./usr/share/lintian/overrides/kovra' >> "$work/data.want"
fi
sort -k3 -o "$work/data.want" "$work/data.want"
diff -u "$work/data.want" "$work/data.got" || fail "the package's files differ (above)"

root=$work/root
dpkg-deb -x "$deb" "$root"
bin=$root/usr/bin/kovra
file -b "$bin" | grep -q ', stripped' || fail "usr/bin/kovra is not stripped: $(file -b "$bin")"
[ "$("$bin" --version)" = "kovra $version" ] || fail "usr/bin/kovra --version says: $("$bin" --version)"

# gzip -9n: no name or time stamp in the header, best compression (XFL 2).
for gz in usr/share/man/man1/kovra.1.gz usr/share/doc/kovra/changelog.gz; do
  gzip -t "$root/$gz" || fail "$gz is no whole gzip file"
  header=$(od -An -tx1 -N10 "$root/$gz" | tr -d ' \n')
  [ "${header:6:10}" = 0000000000 ] || fail "$gz keeps a name or a time stamp (header $header)"
  [ "${header:16:2}" = 02 ] || fail "$gz is not compressed with -9 (header $header)"
done

page=$work/kovra.1
gzip -dc "$root/usr/share/man/man1/kovra.1.gz" > "$page"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man warns about the manual page: $warnings"
warnings=$(preconv "$page" | groff -man -ww -z 2>&1)
[ -z "$warnings" ] || fail "groff warns about the manual page: $warnings"
for section in NAMN SYNOPSIS BESKRIVNING FLAGGOR FILER MILJÖ AVSLUTNINGSSTATUS; do
  grep -qx "\.SH $section" "$page" || fail "the manual page lacks $section"
done
for word in -h --help -v --version kovra.lock XDG_DATA_HOME HOME XDG_RUNTIME_DIR text/; do
  grep -qF -- "$(printf '%s' "$word" | sed 's/-/\\-/g')" "$page" || fail "the manual page never names $word"
done

# One version: project()'s, in the package, --version (above), the manual page, the changelog and
# the metainfo's newest release, whose date the manual page carries.
metainfo=$root/usr/share/metainfo/$id.metainfo.xml
release=$(grep -o -m1 '<release version="[^"]*" date="[^"]*"' "$metainfo")
[ "$release" = "<release version=\"$version\" date=\"${release##*date=\"}" ] ||
  fail "the metainfo's newest release is not $version: $release"
date=${release##*date=\"}; date=${date%\"}
th=$(grep -m1 '^\.TH' "$page")
[ "$th" = ".TH KOVRA 1 \"$date\" \"kovra $version\" \"Användarkommandon\"" ] ||
  fail "the manual page's title line is not of $version of $date: $th"
top=$(gzip -dc "$root/usr/share/doc/kovra/changelog.gz" | head -n1)
[[ "$top" == "kovra ($version) "* ]] || fail "the changelog's newest entry is not $version: $top"
trailer=$(gzip -dc "$root/usr/share/doc/kovra/changelog.gz" | grep -m1 '^ -- ')
[ "$(date -u -d "${trailer##*  }" +%F)" = "$date" ] || fail "the changelog's entry is not of $date: $trailer"

# No error; a warning is kept only with an override (which lintian shows with its reason).
# (--fail-on would count an overridden tag as kept once --show-overrides shows it.)
report=$(lintian --fail-on none --show-overrides --tag-display-limit 0 "$deb" 2>&1 | grep -vx 'running with root privileges is not recommended!' || true)
[ -z "$report" ] || printf '%s\n' "$report"
! grep -q '^[EW]: ' <<<"$report" || fail "lintian keeps an error or a warning without an override (above)"
echo "check_deb: ok ($(basename "$deb"))"
