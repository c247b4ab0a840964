#!/usr/bin/env bash
# Installs every build, run and test dependency from Debian's packages.
# Idempotent: when everything is already present it only checks and returns.
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache pkg-config make python3 clang libclang-rt-14-dev llvm
  libdcmtk-dev dcmtk libcharls-dev libopenjp2-7-dev libopenjp2-tools libjpeg62-turbo-dev
  libcairo2-dev libpng-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libisofs-dev libburn-dev xorriso genisoimage
  libcurl4-openssl-dev curl libpugixml-dev nlohmann-json3-dev libsqlite3-dev sqlite3 libpoppler-cpp-dev zlib1g-dev
  qt6-base-dev qt6-qpa-plugins xvfb xauth x11-utils
  libboost-dev libboost-thread-dev libboost-system-dev libboost-filesystem-dev
  libboost-regex-dev libboost-locale-dev libboost-date-time-dev libboost-iostreams-dev
  libgtest-dev libgmock-dev googletest
  nginx-light aria2 socat python3-pytest python3-pydicom python3-pycryptodome python3-numpy python3-xlib libgdcm-tools dicom3tools openssl poppler-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
