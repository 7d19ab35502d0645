#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (and any named as arguments),
# skipping those already there.
set -euo pipefail
# Beside the compiler and libraries: tmux and a telnet client for the terminal tests, the manual-page
# checkers, the Debian packaging tools and lintian, systemd-analyze and logrotate for the examples;
# nlohmann-json3-dev, python3-html5lib, chromium and its font check the HTML and JSON lists; time
# (/usr/bin/time) measures peak memory, util-linux (setpriv) runs tests as an unprivileged user and
# bsdutils (script) gives a program a pseudo-terminal.
packages=(g++ cmake ninja-build libgtest-dev libgmock-dev libncurses-dev tmux telnet
  groff-base mandoc man-db dpkg-dev lintian systemd logrotate gzip
  nlohmann-json3-dev python3-html5lib chromium fonts-dejavu-core time util-linux bsdutils "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
