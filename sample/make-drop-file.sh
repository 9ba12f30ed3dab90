#!/bin/sh
# Writes a drop file as a BBS host would before starting the door, for trying the door by
# hand. The kind follows the file's name (any case): DOOR32.SYS writes the eleven-line
# DOOR32.SYS, DOOR.SYS the 52-line DOOR.SYS, any other name the 128-byte PCBOARD.SYS.
# Graphics on, 60 minutes left.
#   sh make-drop-file.sh [--node N] [--remote SPEED PORT | --socket FD] PATH [FIRST [LAST]]
#     (no option)          a local visit
#     --node N             the node the host runs the door on, 1 to 254 (default 1): give each
#                          node of a door directory its own
#     --remote SPEED PORT  PCBOARD.SYS or DOOR.SYS: a caller at SPEED on COM port PORT (1 or
#                          2), whose line ZENDARO.INI names (COM1 = stdio, a device, fd:N)
#     --socket FD          DOOR32.SYS: a telnet caller on the inherited descriptor FD
#   (default caller: SAMPLE PLAYER)
set -e
usage="usage: make-drop-file.sh [--node N] [--remote SPEED PORT | --socket FD] PATH [FIRST [LAST]]"
speed=Local
port=0
socket=""
node=1
while :; do
  case "$1" in
    --node)
      node=${2:?$usage}
      shift 2 ;;
    --remote)
      speed=${2:?$usage}
      port=${3:?$usage}
      shift 3 ;;
    --socket)
      socket=${2:?$usage}
      shift 2 ;;
    -*)
      echo "make-drop-file: unknown option $1" >&2
      echo "$usage" >&2
      exit 2 ;;
    *) break ;;
  esac
done
out=${1:?$usage}
first=$(printf '%s' "${2:-SAMPLE}" | tr 'a-z' 'A-Z')
last=$(printf '%s' "${3:-PLAYER}" | tr 'a-z' 'A-Z')
case "$port" in [0-2]) ;; *) echo "make-drop-file: PORT is 1 or 2" >&2; exit 2 ;; esac
case "$speed" in Local) ;; ''|*[!0-9]*) echo "make-drop-file: SPEED is a number" >&2; exit 2 ;; esac
case "$socket" in *[!0-9]*) echo "make-drop-file: FD is a number" >&2; exit 2 ;; esac
case "$node" in
  ''|*[!0-9]*) echo "make-drop-file: N is a node number, 1 to 254" >&2; exit 2 ;;
esac
if [ "$node" -lt 1 ] || [ "$node" -gt 254 ]; then
  echo "make-drop-file: N is a node number, 1 to 254" >&2
  exit 2
fi

case $(basename "$out" | tr 'a-z' 'A-Z') in
  DOOR32.SYS)
    if [ "$port" != 0 ]; then echo "make-drop-file: DOOR32.SYS takes --socket" >&2; exit 2; fi
    # Comm type (0 local, 2 telnet), the handle, the speed, the host, the caller's record
    # number, real name, alias, security, minutes left, emulation (1 ANSI), node.
    if [ -n "$socket" ]; then comm=2; handle=$socket; bps=38400; else comm=0; handle=0; bps=0; fi
    printf '%s\r\n' "$comm" "$handle" "$bps" "Sample host" 1 "$first $last" "" 100 60 1 \
      "$node" > "$out"
    exit 0 ;;
esac
if [ -n "$socket" ]; then echo "make-drop-file: --socket writes a DOOR32.SYS" >&2; exit 2; fi

case $(basename "$out" | tr 'a-z' 'A-Z') in
  DOOR.SYS)
    if [ "$speed" = Local ]; then bps=0; else bps=$speed; fi
    now=$(date +%H:%M)
    # The 52 lines in their order: port, speed, data bits, node, DTE locked, display, printer,
    # page bell, caller alarm, full name, city, two phone numbers, password (none here),
    # security, calls, last call, seconds and minutes left, graphics (GR: ANSI), page length,
    # expert mode, conferences, conference, expiry, record number, protocol, uploads,
    # downloads, the day's and the most kilobytes, birth date, two paths, the SysOp, alias,
    # event time, error-corrected, ANSI, record locking, colour, credit minutes, the last scan,
    # the time of this call and the last, the day's files and the most, kilobytes up and down,
    # comment, doors opened, messages left.
    printf '%s\r\n' "COM$port:" "$bps" 8 "$node" N Y N N N "$first $last" "Sample City" \
      "" "" "" 100 1 "01/01/26" 3600 60 GR 24 N "1" 1 "12/31/99" 1 Z 0 0 0 9999 "01/01/70" \
      "" "" "Sample SysOp" "" "00:00" N Y Y 7 0 "01/01/26" "$now" "00:00" 9999 0 0 0 "" 0 0 \
      > "$out"
    exit 0 ;;
esac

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
  text 5 "$speed"                  # DTE speed
  text 5 "$speed"                  # connect speed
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
  printf "\\$(printf %03o "$node")"  # node, a binary byte as hosts write it
  text 5 "00:00"                   # event time
  printf ' 0 0'                    # event active, slide event
  printf '\000\000\000\000'        # memorized message number
  printf '%s' "$port"              # COM port: 0 none, a local visit
  printf '  '                      # reserved
} > "$out"

size=$(wc -c < "$out")
if [ "$size" -ne 128 ]; then
  echo "make-drop-file: wrote $size bytes, not 128" >&2
  exit 1
fi
