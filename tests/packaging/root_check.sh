#!/usr/bin/env bash
# Installs a kovra .deb into a fresh minimal Debian 12 root as a user installs it, with its Depends
# alone (no recommended packages), and checks it there: --version, a real start offscreen and a
# second start handing over, the start window's texts and fonts, the installed desktop files, and a
# purge that leaves no file of the package and the user's data as it was.
# Usage (as root): root_check.sh DEB START_PROBE VERSION CACHE_FOLDER
set -euo pipefail
deb=$(realpath "$1")
probe=$(realpath "$2")
version=$3
cache=$4
id=se.harvlund.kovra
fail() { echo "root check: $*" >&2; exit 1; }
say() { echo "root check: $*"; }

# debootstrap --variant=minbase once; each check then starts from a fresh copy of it.
mkdir -p "$cache"
base=$cache/bookworm-minbase
if [ ! -x "$base/usr/bin/apt-get" ]; then
  rm -rf --one-file-system "$base" "$base.new"
  say "making a minimal Debian 12 root (debootstrap --variant=minbase bookworm)"
  debootstrap --variant=minbase bookworm "$base.new" > "$cache/debootstrap.log" 2>&1 ||
    { tail -20 "$cache/debootstrap.log"; fail "debootstrap failed (log: $cache/debootstrap.log)"; }
  mv "$base.new" "$base"
fi
root=$(mktemp -d "$cache/root.XXXXXX")
kovra_pid=
cleanup() {
  [ -z "$kovra_pid" ] || kill -KILL "$kovra_pid" 2>/dev/null || true
  ! mountpoint -q "$root/proc" || umount "$root/proc"
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT
cp -a "$base/." "$root/"
mount -t proc proc "$root/proc"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# The host's package sources, so the root gets the library versions the package was built against.
rm -f "$root/etc/apt/sources.list"
cp -a /etc/apt/sources.list.d/. "$root/etc/apt/sources.list.d/"
[ ! -f /etc/apt/sources.list ] || cp /etc/apt/sources.list "$root/etc/apt/sources.list"

as_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
# A user with a home of their own, on no display but Qt's offscreen one, the desktop's language
# English: the windows speak Swedish whatever it is.
as_root useradd --create-home --uid 4711 ann
install -d -m 0700 -o 4711 -g 4711 "$root/run/user/4711"
user_env=(PATH=/usr/bin:/bin HOME=/home/ann LANG=C.UTF-8 XDG_RUNTIME_DIR=/run/user/4711 QT_QPA_PLATFORM=offscreen)
as_user() { chroot --userspec=4711:4711 "$root" /usr/bin/env -i "${user_env[@]}" "$@"; }

cp "$deb" "$root/tmp/$(basename "$deb")"
install -m 0755 "$probe" "$root/tmp/kovra_start_probe"
as_root apt-get update -qq
say "apt-get install --no-install-recommends ./$(basename "$deb")"
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "/tmp/$(basename "$deb")" \
  > "$cache/install.log" 2>&1 || { cat "$cache/install.log"; fail "apt-get install failed"; }
# What the package pulled in, as apt-get printed it.
awk '/^The following NEW packages/ { show = 1; print; next } show && !/^  / { show = 0 }
     show || /^[0-9]+ upgraded/' "$cache/install.log" | sed 's/^/  /'
grep -q '^Setting up kovra ' "$cache/install.log" || fail "kovra was not set up"
as_root dpkg-query -L kovra | sort > "$cache/files"
say "the package installed $(grep -c . "$cache/files") paths"

got=$(as_user kovra --version)
say "kovra --version: $got"
[ "$got" = "kovra $version" ] || fail "kovra --version printed '$got'"

# The real program: a first start makes the data folder and holds the lock; a second start hands
# over to it and ends with 0; SIGTERM ends the first.
data=$root/home/ann/.local/share/kovra
chroot --userspec=4711:4711 "$root" /usr/bin/env -i "${user_env[@]}" kovra > "$cache/kovra.log" 2>&1 &
kovra_pid=$!
for _ in $(seq 300); do
  [ -f "$data/paf.kovra" ] && [ -f "$data/../kovra.lock" ] && break
  kill -0 "$kovra_pid" 2>/dev/null || { cat "$cache/kovra.log"; fail "kovra ended at start"; }
  sleep 0.1
done
[ -f "$data/paf.kovra" ] || fail "kovra made no data folder in 30 s"
say "kovra started offscreen and made $(cd "$data" && find . -mindepth 1 | sort | tr '\n' ' ')"
as_user timeout 30 kovra || fail "a second start did not hand over (exit $?)"
say "a second start handed over and ended with 0"
kill -TERM "$kovra_pid"
status=0
wait "$kovra_pid" || status=$?
kovra_pid=
say "SIGTERM ended kovra with status $status"

# The start window as the program shows it, in this root: Swedish texts, DejaVu fonts, Qt's own
# Swedish from qt6-translations-l10n.
as_user /tmp/kovra_start_probe > "$cache/probe.log" 2>&1 || { cat "$cache/probe.log"; fail "the start window did not show"; }
sed 's/^/  /' "$cache/probe.log"
grep -q '^window start: ' "$cache/probe.log" || fail "no start window"
grep -q '"password needed.."' "$cache/probe.log" || fail "the start window lacks its text"
! grep '^[A-Za-z0-9()]*: ".*" in ' "$cache/probe.log" | grep -v '" in DejaVu Sans\( Mono\)\?$' ||
  fail "a control is not drawn in DejaVu (above)"
grep -qx "Qt's file dialog: &Öppna" "$cache/probe.log" || fail "Qt's dialogs do not speak Swedish"
rm "$root/tmp/kovra_start_probe"

desktop-file-validate "$root/usr/share/applications/$id.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" > "$cache/appstream.log" ||
  { cat "$cache/appstream.log"; fail "appstreamcli validate failed"; }
say "desktop-file-validate and appstreamcli validate --no-net pass on the installed files"

# Removing: no file of the package stays, the user's data folder and the lock stay as they were.
fingerprint() { (cd "$root/home/ann/.local/share" && find . -printf '%p %y %m %s\n' | sort && find . -type f -exec md5sum {} + | sort); }
before=$(fingerprint)
as_root env DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y kovra > "$cache/remove.log" 2>&1 ||
  { cat "$cache/remove.log"; fail "apt-get remove --purge failed"; }
left=()
while read -r path; do
  if [ -e "$root$path" ] && [ ! -d "$root$path" ]; then left+=("$path"); fi
done < "$cache/files"
[ ! -e "$root/usr/share/doc/kovra" ] || left+=(/usr/share/doc/kovra)
[ ${#left[@]} -eq 0 ] || fail "left behind after the purge: ${left[*]}"
as_root dpkg-query -W kovra > /dev/null 2>&1 && fail "dpkg still knows kovra after the purge"
[ "$(fingerprint)" = "$before" ] || fail "the purge changed the user's data folder or the lock"
say "apt-get remove --purge kovra left none of its files; ~/.local/share/kovra and kovra.lock unchanged"
say "ok"
