# Shared by install.sh and test.sh: system packages and the Release build.
set -euo pipefail

BRIVANE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BRIVANE_BUILD="${BRIVANE_BUILD:-$BRIVANE_ROOT/build}"
BRIVANE_JOBS="${BRIVANE_JOBS:-$(nproc)}"

brivane_install_packages() {
    mapfile -t packages < <(grep -v '^\s*#' "$BRIVANE_ROOT/tools/packages.txt" | grep -v '^\s*$')
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        $sudo apt-get update
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
    fi
}

brivane_build() {
    cmake -S "$BRIVANE_ROOT" -B "$BRIVANE_BUILD" -DCMAKE_BUILD_TYPE=Release "$@"
    cmake --build "$BRIVANE_BUILD" --parallel "$BRIVANE_JOBS"
}
