#!/usr/bin/env bash
# Usage: check_binary.sh LIBRARY PUBLIC_HEADERS
# What the dynamic linker sees of libtvmedia.so.
set -uo pipefail
library=$1
headers=$2
dynamic=$(readelf -dW "$library") || exit 1
symbols=$(readelf --dyn-syms -W "$library" | awk '$1 ~ /^[0-9]+:$/ && $5 != "LOCAL"') || exit 1
status=0

complain() { # WHAT LIST
    [ -z "$2" ] || { printf '%s:\n%s\n' "$1" "$2"; status=1; }
}

grep -q 'SONAME.*\[libtvmedia\.so\.1\]' <<<"$dynamic" || complain "lacks" "its SONAME"
grep -q 'FLAGS_1.*NODELETE' <<<"$dynamic" || complain "lacks" "the NODELETE flag"

complain "needs more than it should" "$(grep NEEDED <<<"$dynamic" |
    grep -vE '\[(libtvplatform|libcurl|libz|libstdc\+\+|libgcc_s|libm|libc|ld-linux[-a-z0-9]*)\.so')"

# The linker has refused every other unresolved symbol. The compiler's own weak ones start with "_".
complain "has weak references of its own" "$(awk '$5 == "WEAK" && $7 == "UND" && $8 !~ /^_|@/ { print $8 }' <<<"$symbols" |
    grep -vx x_hbbtv_drm_get_encrypinfo)"

# The function, word or class behind each exported symbol, without its namespace.
exported=$(awk '$7 != "UND" { print $8 }' <<<"$symbols" | c++filt |
    sed -E 's/^[a-zA-Z -]+ (for|to) //; s/\[abi:[a-z0-9]+\]//g; s/[(<].*//; s/.* //; s/^KEL:://; s/::.*//' | sort -u)
declared=$(cat "$headers"/tvmedia/*.h | sed 's://.*::')
complain "exports what no public header declares" "$(for name in $exported; do
    grep -qw -- "$name" <<<"$declared" || echo "$name"
done)"
exit $status
