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

consume() { # NAME [COMPILER_FLAG]
    local prefix=$work/$1/prefix consumer=$work/$1/consumer flags
    quietly cmake -S "$root/examples/minimal" -B "$consumer" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_CXX_FLAGS="${2:+\"$2\"}"
    quietly cmake --build "$consumer"
    quietly timeout 60 "$consumer/minimal" || fail "$1: the consumer built with CMake does not play"

    eval "flags=($(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --cflags --libs tvmedia))"
    c++ -std=c++17 ${2:+"$2"} "$root/examples/minimal/main.cpp" "${flags[@]}" -o "$consumer/by_pkg_config"
    LD_LIBRARY_PATH=$prefix/lib:${LD_LIBRARY_PATH-} quietly timeout 60 "$consumer/by_pkg_config" ||
        fail "$1: the consumer built with pkg-config does not play"
    echo "$1 platform: a consumer builds and plays, with CMake and with pkg-config"
}

install_as desktop
consume desktop

# The desktop's library, which is now built, stands for the set's own.
set_libraries=$work/desktop/prefix/lib
install_as own -DTVMEDIA_PLATFORM_LIBRARIES="$set_libraries/libtvplatform.so"
[ -z "$(find "$work/own" -name 'libtvplatform*' -o -name desktop)" ] || fail "own: the desktop platform came along"
rm "$set_libraries"/libtvmedia.so*
LD_LIBRARY_PATH=$set_libraries consume own "-I$root/platform/desktop/include"
