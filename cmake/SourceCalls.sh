#!/bin/sh
# Holds the direction of the calls between the folders of Source/: a folder's library uses
# only what its own folder and the folders below it define, apart from the upward arrows that
# cmake/SourceLayers.cmake still lists. A symbol that one folder's library needs and only a
# folder above it defines stops the build with the object file, the symbol and both folders.
#   SourceCalls.sh <nm> <stamp file> "<from>to ...>" <folder>=<library> ... (lowest folder first)
set -eu
nm="$1"
stamp="$2"
allowed="$3"
shift 3

listing="$(mktemp)"
trap 'rm -f "$listing"' EXIT

# Each library's external symbols, one line each: "<rank> <folder> <nm line>"; nm gives a
# definition as "<library>:<object>:<address> <kind> <symbol>" and a use of a symbol the
# object does not define as "<library>:<object>: U <symbol>".
rank=0
for pair in "$@"; do
  folder="${pair%%=*}"
  library="${pair#*=}"
  "$nm" -A -g -p "$library" | sed "s|^|$rank $folder |"
  rank=$((rank + 1))
done > "$listing"

# Read twice: the lowest folder that defines each symbol, then the uses that only a folder
# above the user's defines.
report="$(awk -v allowed=" $allowed " '
  NR == FNR {
    if ($(NF - 1) !~ /^[Uwv]$/ && (!($NF in lowest) || $1 < lowest[$NF])) { lowest[$NF] = $1; home[$NF] = $2 }
    next
  }
  $(NF - 1) == "U" && ($NF in lowest) && lowest[$NF] > $1 {
    n = split($3, at, ":")
    if (index(allowed, " " $2 ">" home[$NF] " ") == 0)
      print "  Source/" ($2 == "." ? "" : $2 "/") at[n - 1] ": uses " $NF " from " home[$NF]
  }' "$listing" "$listing" | sort -u)"

if [ -n "$report" ]; then
  if command -v c++filt > /dev/null 2>&1; then report="$(printf '%s\n' "$report" | c++filt)"; fi
  echo "Calls that run up between the folders of Source/ (a folder uses only folders below it;" >&2
  echo "the order is in cmake/SourceLayers.cmake):" >&2
  printf '%s\n' "$report" >&2
  exit 1
fi
touch "$stamp"
