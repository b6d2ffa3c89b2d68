#!/usr/bin/env bash
# Installs the library as an integrator would, and builds and runs examples/minimal against the installed tree,
# by the README's own commands.
source "$(dirname "$0")/../../scripts/common.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "$1" >&2
    exit 1
}

# The tree is moved once it is installed: nothing in it may depend on where that was.
install_as() { # NAME [CMAKE_OPTION...]
    quietly cmake -S "$root" -B "$work/$1/build" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_LIBDIR=lib "${@:2}"
    quietly cmake --build "$work/$1/build"
    quietly cmake --install "$work/$1/build" --prefix "$work/$1/staged"
    mv "$work/$1/staged" "$work/$1/prefix"
    ! grep -rlF "$work/" "$work/$1/prefix" || fail "$1: these installed files name a folder of the build"
}

# The library's error lines are quieted; what is left of its own lines goes before the program's last line, and
# the README's sample of them is among them.
plays() { # NAME HOW PROGRAM
    local output
    output=$(timeout 60 "$3" "$(readme_sample_url)" 2>&1) || fail "$1: the consumer built with $2 does not play: $output"
    [ "$(tail -n 1 <<<"$output")" = "minimal: played to the end" ] || fail "$1: $2: the last line is not the outcome"
    ! grep -F '][error]' <<<"$output" || fail "$1: $2: the library's error lines are not quieted"
    shows_the_readme_sample "$output" || fail "$1: $2: the README's sample output is not what the program prints"
}

# The URL that the README's sample plays.
readme_sample_url() {
    awk '$1 == "$" && $2 == "build/minimal/minimal" { print $3; exit }' "$root/README.md"
}

# The sample's lines, in order, each as a pattern; SECONDS, LINE, THREAD and ADDRESS stand for what changes.
readme_sample() {
    awk '$1 == "$" && $2 == "build/minimal/minimal" { on = 1; next } on && /^```/ { exit } on && $0 != "..." { print }' \
        "$root/README.md" | sed -E 's/[][().*^$\\+?{}|]/\\&/g; s/SECONDS|MICROSECONDS|LINE|THREAD/[0-9]+/g;
            s/ADDRESS/0x[0-9a-f]+/g'
}

shows_the_readme_sample() { # OUTPUT
    local pattern rest=$1 found
    while IFS= read -r pattern; do
        found=$(grep -nE -m 1 "^$pattern *\$" <<<"$rest") || { echo "not printed: $pattern" >&2; return 1; }
        rest=$(tail -n "+$((${found%%:*} + 1))" <<<"$rest")
    done < <(readme_sample)
    [ -n "$(readme_sample)" ]
}

# The README's command that begins with WORD, with the lines that continue it.
readme_command() { # WORD
    awk -v word="$1" 'index($0, word " ") == 1 { on = 1 } on { print } on && !/\\$/ { exit }' "$root/README.md"
}

# As the README builds it, with CMake and with pkg-config, into a folder of its own, with the tree installed as
# $HOME/staging.
consume() { # NAME
    local prefix=$work/$1/prefix consumer=$work/$1/consumer command
    env -u CPLUS_INCLUDE_PATH c++ -std=c++17 -fsyntax-only "$root/examples/minimal/main.cpp" \
        $(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --cflags tvmedia) ||
        fail "$1: examples/minimal/main.cpp needs more than the installed tree"
    quietly cmake -S "$root/examples/minimal" -B "$consumer" -G Ninja -DCMAKE_PREFIX_PATH="$prefix"
    quietly cmake --build "$consumer"
    plays "$1" CMake "$consumer/minimal"
    [ "$1" != desktop ] || takes_a_medium_and_a_parser "$consumer/minimal"

    command=$(readme_command c++)
    mkdir -p "$work/$1/home" "$consumer/by-readme/build"
    ln -s "$prefix" "$work/$1/home/staging"
    ln -s "$root/examples" "$consumer/by-readme/examples"
    (cd "$consumer/by-readme" && HOME=$work/$1/home PKG_CONFIG_PATH=$prefix/lib/pkgconfig quietly bash -c "$command") ||
        fail "$1: the README's pkg-config command does not build: $command"
    plays "$1" pkg-config "$consumer/by-readme/build/by-pkg-config"
    echo "$1 platform: a consumer builds and plays, with CMake and with pkg-config"
}

# What a port is first checked with, on the set: any medium, and the parser that its URL's form tells, or that is
# named. The desktop platform plays whatever it is given.
takes_a_medium_and_a_parser() { # PROGRAM
    local line arguments parser output
    while read -r line; do # the arguments, and the parser that they take
        arguments=${line% *} parser=${line##* }
        output=$(timeout 60 "$1" $arguments 2>&1) || fail "minimal $arguments: does not play: $output"
        grep -qxF "minimal: plays ${arguments%% *} with the $parser parser" <<<"$output" ||
            fail "minimal $arguments: does not use the $parser parser: $output"
    done <<'EOF'
http://example.com/film.mp4 progressive
https://example.com/live/Master.M3U8?session=1 hls
http://example.com/film.mpd#t=10 dash
http://example.com/film.ism/Manifest mss
http://example.com/play?id=7&as=.m3u8 progressive
http://example.com/play?id=7 dash dash
EOF
    for wrong in "" "http://example.com/film.mp4 webm" "a b c"; do
        timeout 10 "$1" $wrong >/dev/null 2>&1 && fail "minimal $wrong: takes it" || [ $? = 2 ] ||
            fail "minimal $wrong: does not answer 2 for a wrong argument"
    done
}

# Hidden visibility does not reach the standard library's templates, which a library must hide itself.
exports_no_standard_library() { # LIBRARY...
    local library found
    for library in "$@"; do
        found=$(readelf --dyn-syms -W "$library" | awk '$1 ~ /^[0-9]+:$/ && $5 != "LOCAL" && $7 != "UND" { print $8 }' |
            grep -E '^_Z(T[ISV]|Z)?(N|NK)?(St|9__gnu_cxx)' | c++filt | head -n 3) || true
        [ -z "$found" ] || fail "$(basename "$library") exports the standard library's: $found"
    done
}

# A host's variable of the same name takes the place of an exported one, so the porting notes name each.
porting_notes_name_the_exported_variables() { # LIBRARY
    local name missing=()
    for name in $(readelf --dyn-syms -W "$1" | awk '$4 == "OBJECT" && $7 != "UND" && $8 !~ /^_Z/ { print $8 }'); do
        grep -qw "$name" "$root/include/tvmedia/log_words.h" || grep -qF "\`$name\`" "$root/docs/porting.md" ||
            missing+=("$name")
    done
    [ ${#missing[@]} = 0 ] || fail "docs/porting.md does not name the exported variables: ${missing[*]}"
}

# The set's libraries and the library hand each other C++ objects, so the porting notes name every installed header
# that carries a type of the standard library, and what the desktop platform needs of a host.
porting_notes_name_the_headers_with_cxx_types() { # PREFIX
    local header section missing=()
    section=$(awk '/^## / { on = $0 == "## One C++ ABI" } on' "$root/docs/porting.md")
    for header in $(grep -rlE '\bstd::' "$1/include" | sort); do
        grep -qF "\`${header##*/}\`" <<<"$section" || missing+=("${header#"$1"/include/}")
    done
    [ ${#missing[@]} = 0 ] || fail "docs/porting.md does not name the headers with C++ types: ${missing[*]}"
    grep -qF 'desktop::SetClock' "$root/docs/porting.md" && grep -qF 'desktop::SetClock' "$root/README.md" ||
        fail "docs/porting.md and the README do not say that a host of the desktop platform sets its clock"
}

# Another program that holds the package system's lock for a while, as the system's own upgrades do, is waited for,
# with a line that says so. Holding the lock takes root.
waits_for_the_package_lock() {
    local holder output
    if [ "$(id -u)" != 0 ] || ! command -v python3 >/dev/null; then
        echo "the wait for the package lock is not checked: that takes root and python3"
        return
    fi
    python3 -c 'import fcntl, sys, time; f = open(sys.argv[1], "a"); fcntl.lockf(f, fcntl.LOCK_EX); time.sleep(3)' \
        /var/lib/dpkg/lock-frontend &
    holder=$!
    for _ in {1..50}; do held_package_lock >/dev/null && break || sleep 0.1; done
    output=$(apt_get install -y --no-install-recommends cmake 2>&1) || fail "apt-get does not wait for the lock: $output"
    ! kill -0 "$holder" 2>/dev/null || fail "apt-get ran while another program held the package lock"
    grep -qF "Waiting for another program to finish with the package system" <<<"$output" ||
        fail "the wait for the package lock goes unsaid: $output"
    wait "$holder"
    echo "the scripts wait for another program's package lock"
}

waits_for_the_package_lock
install_as desktop
exports_no_standard_library "$work"/desktop/prefix/lib/lib{tvmedia,tvplatform}.so
porting_notes_name_the_exported_variables "$work"/desktop/prefix/lib/libtvmedia.so
consume desktop

# The desktop's library, which is now built, stands for the set's own, given by its path as the porting notes
# show. Only the desktop needs to be told how to pass the time, so its header comes from the sources.
set_libraries=$work/set
cp -a "$work"/desktop/prefix/lib "$set_libraries"
rm "$set_libraries"/libtvmedia.so*
install_as own -DTVMEDIA_PLATFORM_LIBRARIES="$set_libraries/libtvplatform.so"
[ -z "$(find "$work/own" -name 'libtvplatform*' -o -name desktop)" ] || fail "own: the desktop platform came along"
porting_notes_name_the_headers_with_cxx_types "$work/own/prefix"
LIBRARY_PATH=$set_libraries LD_LIBRARY_PATH=$set_libraries CPLUS_INCLUDE_PATH=$root/platform/desktop/include \
    CMAKE_INCLUDE_PATH=$root/platform/desktop/include consume own
