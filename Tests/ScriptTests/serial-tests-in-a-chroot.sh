#!/usr/bin/env bash
# Runs the serial tests as a package build runs them: under chroot, in a root that is no
# mount point of its own. Needs root and mount namespaces; skips (77) where they are not.
set -euo pipefail

tests="$(realpath "$1")"
if [ "$(id -u)" -ne 0 ] || ! unshare --mount --propagation private true 2>/dev/null; then
  echo "needs root and a mount namespace of its own" >&2
  exit 77
fi

root="$(mktemp -d)"
# Only folders and links stay behind: the mounts live in the namespace alone.
trap 'rm -rf --one-file-system "$root"' EXIT

# Everything mounted here goes with the namespace when the command ends.
unshare --mount --propagation private bash -euo pipefail -s "$root" "$tests" <<'INNER'
root="$1"
tests="$2"
for folder in bin lib lib32 lib64 sbin; do
  if [ -L "/$folder" ]; then
    cp -P "/$folder" "$root/$folder"
  elif [ -d "/$folder" ]; then
    mkdir "$root/$folder" && mount --bind "/$folder" "$root/$folder"
  fi
done
for folder in usr etc; do
  mkdir "$root/$folder" && mount --bind "/$folder" "$root/$folder"
done
mkdir "$root/dev" "$root/proc" "$root/tmp"
mount --rbind /dev "$root/dev"
mount -t proc proc "$root/proc"
mount -t tmpfs tmpfs "$root/tmp"
mkdir -p "$root$(dirname "$tests")"
mount --bind "$(dirname "$tests")" "$root$(dirname "$tests")"
chroot "$root" "$tests"
INNER
