#!/usr/bin/env bash
# Installs the game's Debian package in a clean Debian bookworm chroot, where none of the build's
# packages are, runs it there as a player from another folder, removes it and lists what was left.
#   sudo scripts/check-package-in-chroot.sh build/release/package/quibblo_*.deb [CHROOT]
# CHROOT (default /var/tmp/quibblo-chroot) is made with debootstrap when it is not there; keep it out of
# the repository. Each run works on a copy of it, so every run starts clean. Needs root and Debian's mirror.
set -euo pipefail

deb=$(realpath "${1:?usage: $0 PACKAGE.deb [CHROOT]}")
base=${2:-/var/tmp/quibblo-chroot}
mirror=${QUIBBLO_DEBIAN_MIRROR:-http://deb.debian.org/debian}

if [ ! -x "$base/usr/bin/apt-get" ]; then
  debootstrap --variant=minbase bookworm "$base" "$mirror"
fi
root=$(mktemp -d /var/tmp/quibblo-chroot-run.XXXXXX)
cleanup() {
  for m in dev/pts dev proc; do umount "$root/$m" 2>/dev/null || true; done
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT
cp -a "$base/." "$root/"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
cp "$deb" "$root/tmp/"
name=$(basename "$deb")

in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root DEBIAN_FRONTEND=noninteractive "$@"; }
# Every file outside the user's home, the package caches and the logs.
snapshot() {
  in_root find / -xdev \( -path /proc -o -path /dev -o -path /tmp -o -path /home -o -path /var/cache \
    -o -path /var/log -o -path /var/lib/apt -o -path /var/lib/dpkg -o -path /root \) -prune -o -print | sort
}

in_root apt-get update -q >/dev/null
# What opens a quibblo: link on a desktop (xdg-open, and the cache of which entry takes which scheme that the
# package's desktop entry is added to): there before the game, like a desktop's.
in_root apt-get install -y -q --no-install-recommends xdg-utils desktop-file-utils >/dev/null
in_root useradd --create-home player
before=$(snapshot)
echo "== build packages in the chroot (none expected):"
in_root dpkg-query -W -f='${Package}\n' | grep -E -- '-dev$|^(cmake|g\+\+|gcc|help2man|librsvg2-bin)$' || echo "(none)"

echo "== apt install ./$name"
in_root apt-get install -y -q --no-install-recommends "/tmp/$name" | tail -n 3
in_root dpkg -L quibblo > "$root/tmp/owned.txt"

echo "== quibblo --headless --seconds 2, as the player, from /tmp/elsewhere"
in_root mkdir -p /tmp/elsewhere
in_root chown player /tmp/elsewhere
chroot --userspec=player "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/home/player \
  sh -c 'cd /tmp/elsewhere && quibblo --headless --seconds 2 > run.log 2>&1; echo "status $?"'
echo "errors in its log: $(grep -c '^\[error\]' "$root/tmp/elsewhere/run.log" || true)"
echo "the player's data folder:"
in_root find /home/player/.local/share -type f

# A mix of stage 1 shared as a link (quibblo --share-link), clicked as a desktop's browser or chat hands it
# on: xdg-open finds the game by the desktop entry's scheme, and the game plays the mix. The player is a
# returning one (the age gate answered), so that it plays at once; the run has no screen or sound card
# (SDL's dummy drivers) and is stopped after a few seconds.
link='quibblo:mix=AQAC3brz9gbwAWAADFN1bnNldCBIaWxscwAAAAAIADECAQAxBAIAMQYEAuESBAPhAwQE6AIGBfkDBvEB'
echo "== xdg-open '$link', as the player"
echo "the handler of quibblo: links: $(in_root xdg-mime query default x-scheme-handler/quibblo)"
prefs=/home/player/.local/share/Tessarine/Quibblo/prefs.json
chroot --userspec=player "$root" mkdir -p "$(dirname "$prefs")"
echo '{"int": {"GDPR": 1, "PLAYER_YEAR_OLD": 30}}' > "$root$prefs"
chroot --userspec=player "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/home/player DISPLAY=:0 \
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  sh -c "cd /tmp/elsewhere && timeout 10 xdg-open '$link' > open.log 2>&1; echo \"status \$? (124: stopped)\""
grep -F 'Shared mix => playing a mix of Sunset Hills' "$root/tmp/elsewhere/open.log" ||
  { echo "the game did not play the shared mix:"; cat "$root/tmp/elsewhere/open.log"; exit 1; }

echo "== apt remove quibblo"
in_root apt-get remove -y -q quibblo | tail -n 1
echo "the package's files left behind (none expected):"
left=0
while read -r path; do
  if [ -e "$root$path" ] && [ ! -d "$root$path" ]; then echo "  $path"; left=1; fi
done < "$root/tmp/owned.txt"
[ $left -eq 0 ] && echo "(none)"
echo "== apt autoremove --purge (its dependencies), then what differs from before the install:"
in_root apt-get autoremove --purge -y -q | tail -n 1
diff <(echo "$before") <(snapshot) && echo "(nothing)"
echo "the player's data folder is kept:"
in_root find /home/player/.local/share -type f
