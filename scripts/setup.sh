#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests and the program need.
# Idempotent; runs as root without prompts (uses sudo when not root).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-image-formats-plugins
  qt6-translations-l10n
  libgl-dev libglx-dev libopengl-dev libxkbcommon-dev
  libpugixml-dev libssl-dev zlib1g-dev libjpeg-dev libcurl4-openssl-dev
  libqpdf-dev libcpp-httplib-dev libproxy-dev libproxy1-plugin-gsettings
  libproxy1-plugin-kconfig libproxy1-plugin-webkit
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-format fonts-liberation fonts-dejavu-core xdg-utils adwaita-icon-theme
  xvfb xauth imagemagick poppler-utils x11-utils curl ca-certificates openssl locales
  clang libclang-rt-dev file zbar-tools
  dosfstools fusefat
  openbox xdotool xterm
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The applicants' Catalan and Spanish desktops: comma-decimal locales, so the
# tests can prove that numbers and dates never depend on the C locale
# (scripts/test.sh runs the suite once more in ca_ES.UTF-8).
generate=0
for loc in ca_ES es_ES; do
  if ! locale -a 2>/dev/null | grep -qi "^$loc\.utf-\?8$"; then
    $SUDO sed -i "s/^# *\($loc.UTF-8 UTF-8\)/\1/" /etc/locale.gen
    grep -q "^$loc.UTF-8 UTF-8" /etc/locale.gen || echo "$loc.UTF-8 UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
    generate=1
  fi
done
if [ "$generate" = 1 ]; then
  $SUDO locale-gen
fi
