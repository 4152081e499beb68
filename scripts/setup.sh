#!/usr/bin/env bash
# Installs everything the build, the app and the tests need on Debian 12.
# Idempotent: packages already present are skipped by apt, Node.js is fetched
# only when missing, and the page's npm packages are installed only when the
# lock file (or the Node.js that installs them) changed.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

packages=(
  build-essential cmake pkg-config git ca-certificates curl
  libcurl4-openssl-dev nlohmann-json3-dev libssl-dev libbrotli-dev libicu-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libayatana-appindicator3-dev libsecret-1-dev
  libgtest-dev libgmock-dev
  xvfb xauth xdotool x11-utils imagemagick dbus dbus-x11 gnome-keyring webkit2gtk-driver
  xdg-utils python3 tzdata desktop-file-utils bubblewrap dunst acl
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Node.js for the page's toolchain. Vite and its bundler need ^20.19 or
# >= 22.12, Vitest 20, 22 or >= 24; Debian 12's own is 18. The machine's
# Node.js and npm serve when new enough; otherwise Node.js 22 and npm 10 from
# the npm registry, checked against their pinned SHA-512, go into .node/
# (which git ignores), and the build and the page's tests put .node/bin first
# on PATH.
node_version=22.24.0
npm_version=10.9.11
declare -A node_sha512=(
  [x64]=bd960f941dc8bede095da8f8fc9c90cb714e80bf01ac4c04a0d3218c3039360cdf92eba862adda948e358ea7403233976d3a7551ce262ed914e1824579590a23
  [arm64]=f909eb171c3d051d7fb9c66a633d2f0e1813277b701ba342d30df3cce55175e26f486804d3db7e1564734f3d8844bd9e354918c76d96168036f032aa7bd98b1e
)
npm_sha512=3da90f8750d59cdb9ac567a167d74341cbc1026a49abb9271e20d62864b14f9f15d757035426732e1d8dfa98cc51a4f668a6e3cdfa5b82d73c31731e80dec88c
private_node=$root/.node

machine_node_fits() {
  local version major minor
  command -v npm >/dev/null || return 1
  version=$(node --version 2>/dev/null) || return 1
  IFS=. read -r major minor _ <<<"${version#v}"
  ((major == 20 && minor >= 19 || major == 22 && minor >= 12 || major >= 24))
}

# Downloads a registry tarball into $2 and checks it against its SHA-512.
fetch_checked() {
  local url=$1 file=$2 sha512=$3
  curl -fsSL --retry 3 -o "$file" "$url"
  echo "$sha512  $file" | sha512sum --check --quiet
}

install_private_node() {
  local arch
  case $(uname -m) in
    x86_64) arch=x64 ;;
    aarch64) arch=arm64 ;;
    *) echo "No Node.js $node_version build for $(uname -m): install Node.js 22 with npm yourself." >&2
       exit 1 ;;
  esac
  echo "Installing Node.js $node_version and npm $npm_version into $private_node"
  staging=$(mktemp -d "$root/.node.XXXXXX")
  trap 'rm -rf "$staging"' EXIT
  chmod 755 "$staging"
  fetch_checked "https://registry.npmjs.org/node-linux-$arch/-/node-linux-$arch-$node_version.tgz" \
    "$staging/node.tgz" "${node_sha512[$arch]}"
  fetch_checked "https://registry.npmjs.org/npm/-/npm-$npm_version.tgz" \
    "$staging/npm.tgz" "$npm_sha512"
  mkdir -p "$staging/lib/node_modules/npm"
  tar -xzf "$staging/node.tgz" -C "$staging" --strip-components=1 package/bin/node package/LICENSE
  tar -xzf "$staging/npm.tgz" -C "$staging/lib/node_modules/npm" --strip-components=1
  ln -s ../lib/node_modules/npm/bin/npm-cli.js "$staging/bin/npm"
  rm "$staging/node.tgz" "$staging/npm.tgz"
  rm -rf "$private_node"
  mv "$staging" "$private_node"
  trap - EXIT
}

if [ -d "$private_node" ] || ! machine_node_fits; then
  if [ "$("$private_node/bin/node" --version 2>/dev/null)" != "v$node_version" ] ||
     [ ! -x "$private_node/bin/npm" ]; then
    install_private_node
  fi
fi
export PATH=$private_node/bin:$PATH

if [ -f "$root/ui/package-lock.json" ]; then
  stamp="$root/ui/node_modules/.zevra-lock"
  installed_with() { cat "$root/ui/package-lock.json"; echo "node $(node --version)"; }
  if ! installed_with | cmp -s - "$stamp" 2>/dev/null; then
    (cd "$root/ui" && npm ci --no-audit --no-fund)
    installed_with >"$stamp"
  fi
fi
