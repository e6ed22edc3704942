#!/usr/bin/env bash
# Installs what the suite needs to build, run and test on Debian 12.
# Runs as root (apt-get); skips the install when everything is present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libpq-dev postgresql-15 postgresql-client-15
  libsqlite3-dev sqlite3
  libcairo2-dev libfontconfig-dev fonts-ipafont-gothic fonts-ipafont-mincho libtiff-dev
  libcurl4-openssl-dev libssl-dev openssl
  cups cups-daemon cups-client libcups2-dev fonts-ocr-b poppler-utils
  libzip-dev libxml2-dev python3-openpyxl python3-msoffcrypto-tool python3-cryptography libreoffice-calc-nogui
  liblhasa-dev lhasa jlha-utils python3-aiosmtpd
  # The archive tests watch the syncs around a rename from outside.
  strace
  python3 locales tzdata
  python3-pyftpdlib openssl curl
  libx11-dev libxfixes-dev xvfb xdotool x11-utils x11-apps imagemagick xauth xclip
  # The input method server (with a conversion engine) draws its text in
  # X core fonts, and ends when there are none as the engine is turned on.
  uim-xim uim-anthy xfonts-base openbox
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]}; run this script as root" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  # The packaged cluster is not used: the suite starts its own.
  mkdir -p /etc/postgresql-common
  [ -f /etc/postgresql-common/createcluster.conf ] || echo 'create_main_cluster = false' > /etc/postgresql-common/createcluster.conf
  echo "install-deps: installing ${#missing[@]} Debian packages (a few minutes the first time): ${missing[*]}"
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The display tests type through an input method in a Japanese locale.
if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "locale ja_JP.UTF-8 missing; run this script as root" >&2
    exit 1
  fi
  grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null || echo 'ja_JP.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen
fi
echo "install-deps: all packages present"
