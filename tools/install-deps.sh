#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config lld
  qt6-base-dev qt6-charts-dev qt6-webengine-dev qt6-multimedia-dev qt6-svg-dev libqt6opengl6-dev
  libssl-dev zlib1g-dev libjpeg62-turbo-dev libpugixml-dev qtkeychain-qt6-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-inter fonts-crosextra-carlito fonts-liberation2 fonts-material-design-icons-iconfont
  # Qt's own texts (a text field's context menu, standard buttons) in the program's language.
  qt6-translations-l10n
  xvfb openssl
  iproute2
  # Test-only: the desktop tests run the program under a real window manager and drive it as a
  # user does.
  openbox xdotool x11-utils
  # Test-only: a real RTSP server on loopback for the camera tests and benchmarks.
  libgstrtspserver-1.0-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
