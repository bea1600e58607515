#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need,
# only when some are missing.
set -euo pipefail
packages=(
  build-essential cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-translations-l10n fonts-dejavu-core
  libxml2-utils xmlstarlet tidy chromium python3 python3-crcmod python3-gammu locales-all tzdata libc-bin coreutils
  libdevice-gsm-perl libdevice-modem-perl
  libasound2-dev sox multimon-ng
  libsecret-1-dev dbus gnome-keyring libsecret-tools
  clang lld
  obexftp
)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing missing packages: ${missing[*]}" >&2
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
