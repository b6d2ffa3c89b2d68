#!/usr/bin/env bash
# Installs the library as an integrator would, and builds and runs examples/minimal against the installed tree.
source "$(dirname "$0")/../../scripts/common.sh"
work=$root/build/install

fail() {
    echo "$1" >&2
    exit 1
}

# The tree is moved once it is installed: nothing in it may depend on where that was.
install_as() { # NAME [CMAKE_OPTION...]
    rm -rf "${work:?}/$1"/{staged,prefix,consumer}
    quietly cmake -S "$root" -B "$work/$1/build" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_LIBDIR=lib "${@:2}"
    quietly cmake --build "$work/$1/build"
    quietly cmake --install "$work/$1/build" --prefix "$work/$1/staged"
    mv "$work/$1/staged" "$work/$1/prefix"
}

# The library's error lines are quieted; what is left of its own lines goes before the program's last line.
plays() { # NAME HOW PROGRAM
    local output
    output=$(timeout 60 "$3" 2>&1) || fail "$1: the consumer built with $2 does not play: $output"
    [ "$(tail -n 1 <<<"$output")" = "minimal: played to the end" ] || fail "$1: $2: the last line is not the outcome"
    ! grep -F '][error]' <<<"$output" || fail "$1: $2: the library's error lines are not quieted"
}

# As the README builds it: the tree's lib folder goes into the program's run path.
consume() { # NAME [COMPILER_FLAG]
    local prefix=$work/$1/prefix consumer=$work/$1/consumer flags
    quietly cmake -S "$root/examples/minimal" -B "$consumer" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_CXX_FLAGS="${2:+\"$2\"}"
    quietly cmake --build "$consumer"
    plays "$1" CMake "$consumer/minimal"

    eval "flags=($(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --cflags --libs tvmedia))"
    c++ -std=c++17 ${2:+"$2"} "$root/examples/minimal/main.cpp" "${flags[@]}" -Wl,-rpath,"$prefix/lib" \
        -o "$consumer/by_pkg_config"
    plays "$1" pkg-config "$consumer/by_pkg_config"
    echo "$1 platform: a consumer builds and plays, with CMake and with pkg-config"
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

install_as desktop
exports_no_standard_library "$work"/desktop/prefix/lib/lib{tvmedia,tvplatform}.so
consume desktop

# The desktop's library, which is now built, stands for the set's own.
set_libraries=$work/desktop/prefix/lib
install_as own -DTVMEDIA_PLATFORM_LIBRARIES="$set_libraries/libtvplatform.so"
[ -z "$(find "$work/own" -name 'libtvplatform*' -o -name desktop)" ] || fail "own: the desktop platform came along"
rm "$set_libraries"/libtvmedia.so*
LD_LIBRARY_PATH=$set_libraries consume own "-I$root/platform/desktop/include"
