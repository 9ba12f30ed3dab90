#!/bin/sh
# Writes a 128-byte PCBOARD.SYS for a local visit, as the BBS would before starting the door:
# connect speed "Local", graphics "Y", the local display on, 60 minutes left.
#   sh make-drop-file.sh PATH [FIRST [LAST]]      (default caller: SAMPLE PLAYER)
set -e
out=${1:?usage: make-drop-file.sh PATH [FIRST [LAST]]}
first=$(printf '%s' "${2:-SAMPLE}" | tr 'a-z' 'A-Z')
last=$(printf '%s' "${3:-PLAYER}" | tr 'a-z' 'A-Z')

# A 16-bit integer field: two's complement, least significant byte first.
int16() {
  v=$1
  [ "$v" -lt 0 ] && v=$((v + 65536))
  printf "\\$(printf %03o $((v % 256)))\\$(printf %03o $((v / 256)))"
}
# A text field: left-aligned, filled up with spaces, cut to its width.
text() { printf "%-$1.$1s" "$2"; }

hour=$(date +%H)
minute=$(date +%M)
logon=$(( ${hour#0} * 60 + ${minute#0} ))

{
  printf '%s' "-1" " 0" " 0" " 0"  # display, printer, page bell, caller alarm
  printf ' '                       # SysOp flag
  printf ' 0'                      # error-corrected
  printf 'Y'                       # graphics
  printf ' '                       # node chat status
  text 5 Local                     # DTE speed
  text 5 Local                     # connect speed
  int16 1                          # the caller's record number on the BBS
  text 15 "$first"
  text 12 ""                       # password (none here)
  int16 "$logon"                   # logon time in minutes since midnight
  int16 0                          # time used today
  text 5 "$hour:$minute"           # logon time as text
  int16 60                         # time allowed
  int16 1024                       # download allowance
  printf '0'                       # conference
  printf '\000\000\000\000\000'    # conferences joined
  printf '\000\000\000\000\000'    # conferences scanned
  int16 0                          # conference add time
  int16 0                          # credit minutes
  text 4 ""                        # language extension
  text 25 "$first $last"           # full name
  int16 60                         # minutes remaining
  printf '1'                       # node
  text 5 "00:00"                   # event time
  printf ' 0 0'                    # event active, slide event
  printf '\000\000\000\000'        # memorized message number
  printf '0'                       # COM port: none, a local visit
  printf '  '                      # reserved
} > "$out"

size=$(wc -c < "$out")
if [ "$size" -ne 128 ]; then
  echo "make-drop-file: wrote $size bytes, not 128" >&2
  exit 1
fi
