#!/usr/bin/env bash
# Installs the Debian packages that building and testing need. Safe to run again:
# it only calls apt-get (and apt-get update) when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libicu-dev nlohmann-json3-dev libudev-dev
  libx11-dev libxtst-dev libxfixes-dev libxres-dev qt6-base-dev qt6-qpa-plugins qt6-translations-l10n xdg-utils
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils trayer fonts-dejavu-core fontconfig locales
  dbus-daemon haskell-status-notifier-item-utils haskell-gtk-sni-tray-utils
  clang-14 libclang-rt-14-dev llvm-14
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    {
      echo "Missing packages: ${missing[*]}"
      echo "Installing them needs root, and sudo is not available. As root, run:"
      echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
    } >&2
    exit 1
  fi
  sudo=(sudo)
fi

echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
