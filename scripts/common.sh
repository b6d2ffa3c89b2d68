# What the scripts share. Sourced, not run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

as_root() {
    if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# locked NAME COMMAND...: runs the command once no other run of the scripts in this tree holds NAME, so that
# runs at once take turns to install and to build.
locked() {
    mkdir -p "$root/build"
    (
        flock 9
        "${@:2}"
    ) 9>"$root/build/.$1.lock"
}

# install_packages GROUP...: installs what is missing of those groups of packages.txt.
install_packages() {
    locked packages install_missing "$@"
}

install_missing() { # GROUP...
    local group package missing=() native
    native=$(dpkg --print-architecture)
    for group in "$@"; do
        for package in $(awk -v group="$group" '$1 == group { $1 = ""; print }' "$root/scripts/packages.txt"); do
            is_installed "$package" "$native" || missing+=("$package")
        done
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    echo "Installing ${missing[*]}" >&2
    echo "This takes a few minutes, and apt-get's output shows only if it fails." >&2
    # The password, if sudo wants one, before the wait.
    [ "$(id -u)" = 0 ] || sudo -v -p "sudo's password for %p, to run apt-get: "
    [[ ${missing[*]} != *:armhf* ]] || as_root dpkg --add-architecture armhf
    quietly as_root apt-get update
    quietly as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

is_installed() { # PACKAGE[:ARCHITECTURE] NATIVE_ARCHITECTURE
    local wanted="($2|all)"
    [[ $1 != *:* ]] || wanted=${1#*:}
    grep -qxE "installed $wanted" <<<"$(dpkg-query -W -f '${db:Status-Status} ${Architecture}\n' "${1%:*}" 2>/dev/null)"
}

# quietly COMMAND...: shows the command's output only if it fails.
quietly() {
    local output
    output=$("$@" 2>&1) || { echo "$output" >&2; return 1; }
}

# build PRESET [TARGET...]: configures and builds in build/PRESET, in its turn.
build() {
    locked "$1" configure_and_build "$@"
}

configure_and_build() { # PRESET [TARGET...]
    local preset=$1
    shift
    [ -f "$root/build/$preset/build.ninja" ] || echo "Building in build/$preset, which takes a minute or two" >&2
    quietly cmake -S "$root" --preset "$preset"
    quietly cmake --build "$root/build/$preset" ${1:+--target "$@"}
}
