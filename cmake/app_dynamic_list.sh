#!/bin/sh
# Writes the dynamic list for libapp: every global data symbol its objects
# define, except vtables, VTTs, construction vtables and type_info objects and
# names (_ZTV, _ZTT, _ZTC, _ZTI, _ZTS). Linked with --dynamic-list, the listed
# data stays preemptible (a test executable and the library share one copy of
# each variable and static), while the library binds its own vtables and
# type_info at link time: loading it then looks up thousands fewer symbols.
# Functions are bound by -Bsymbolic-functions as before.
#
#   app_dynamic_list.sh NM OUTPUT OBJECT...
set -eu
nm=$1
out=$2
shift 2
# The object list also names the precompiled header, which is no object.
for object in "$@"; do
    case $object in
    *.o) set -- "$@" "$object" ;;
    esac
    shift
done
# A missed object would bind its data locally: fail instead.
"$nm" -g -P --defined-only "$@" >"$out.nm"
awk 'NF >= 2 && $2 ~ /^[BDGRSVu]$/ && $1 !~ /^_ZT[VTCIS]/ { print "  " $1 ";" }' "$out.nm" \
    | LC_ALL=C sort -u >"$out.symbols"
rm -f "$out.nm"
{
    echo "{"
    cat "$out.symbols"
    echo "};"
} >"$out.tmp"
rm -f "$out.symbols"
mv "$out.tmp" "$out"
