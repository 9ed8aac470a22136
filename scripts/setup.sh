#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, when missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  libgtest-dev libgmock-dev
  qt6-base-dev qt6-multimedia-dev libgl1-mesa-dev qtkeychain-qt6-dev libsecret-1-0
  libcurl4-openssl-dev libcpp-httplib-dev libjpeg62-turbo-dev zlib1g-dev
  fonts-wqy-microhei
  xvfb xdotool x11-utils imagemagick icewm libx11-dev libxdamage-dev
  dpkg-dev file librsvg2-bin desktop-file-utils appstream lintian man-db
  dbus-daemon dbus-bin libglib2.0-bin procps gnome-keyring
  qt6-translations-l10n locales
  sway qt6-wayland wtype grim libxcb1-dev
  dunst at-spi2-core python3-pyatspi
)
if [ "${ZORVANE_FUZZ:-0}" = 1 ]; then packages+=(clang-14 libclang-rt-14-dev); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
