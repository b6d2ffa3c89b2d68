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
    apt_get update
    apt_get install -y --no-install-recommends "${missing[@]}"
}

# The package system's locks, which another program that installs may hold for minutes, such as the system's own
# upgrades.
package_locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock)

# apt_get ARGUMENT...: runs apt-get once no other program holds the package system's locks, and says why it waits.
apt_get() {
    local lock said=
    while lock=$(held_package_lock); do
        [ -n "$said" ] || echo "Waiting for another program to finish with the package system ($lock)" >&2
        said=1
        sleep 1
    done
    # Should another program take the lock in between, apt-get waits for it too.
    quietly as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=3600 "$@"
}

held_package_lock() { # prints the first lock that a process holds
    local lock
    for lock in "${package_locks[@]}"; do
        if [ -e "$lock" ] && grep -q ":$(stat -c %i "$lock") " /proc/locks; then
            echo "$lock"
            return 0
        fi
    done
    return 1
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
