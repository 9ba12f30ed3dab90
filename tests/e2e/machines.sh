#!/bin/bash
# The multi-machine test: two "machines" on one door directory over GlusterFS.
#
#   tests/e2e/machines.sh BUILD          the volume and mounts set up as the SysOp's guide says;
#                                        every invariant must hold (make machines, CI)
#   tests/e2e/machines.sh BUILD --stock  the volume's and the clients' stock settings; the test
#                                        is expected to find lost updates, and this run passes
#                                        only when it does
#
# The server (glusterd and one brick) and machine 1's client live in the network namespace
# zendaro-gsrv (10.231.0.1); machine 2's client lives in zendaro-gm2 (10.231.0.2) and reaches
# the server over the veth pair zendaro-gv1/zendaro-gv2. Two FUSE clients, so two client
# stacks and two page caches, as on two real machines. No address outside those namespaces is
# used. Both mounts stay in this mount namespace, where the doors run.
#
# Everything started is ended by its process id, also when the test fails, and whatever a
# killed run left behind is taken down before a new one starts. Needs root.
set -euo pipefail

BUILD=${1:?usage: tests/e2e/machines.sh BUILD [--stock]}
MODE=${2:-}
case "$MODE" in "" | --stock) ;; *) echo "usage: tests/e2e/machines.sh BUILD [--stock]" >&2; exit 2 ;; esac
BUILD=$(cd "$BUILD" && pwd)

NS_SRV=zendaro-gsrv NS_M2=zendaro-gm2 VETH1=zendaro-gv1 VETH2=zendaro-gv2
SRV=10.231.0.1 M2=10.231.0.2
VOL=zendaro-machines
STATE=/run/zendaro-machines          # pid files, logs, glusterd's own state, the mount points
BRICK_ROOT=/var/lib/zendaro-machines # the brick needs a file system with trusted xattrs
BRICK=$BRICK_ROOT/brick
SOCK=$STATE/glusterd.socket
MOUNT1=$STATE/machine1 MOUNT2=$STATE/machine2

say() { echo "machines: $*"; }

if [ "$(id -u)" != 0 ]; then
  say "needs root (network namespaces, glusterd, FUSE mounts)" >&2
  exit 1
fi

gluster_cli() { nsenter --net=/run/netns/$NS_SRV gluster --mode=script --glusterd-sock=$SOCK "$@"; }

# Whether pid file $1 names a live GlusterFS process (a killed run's pid may have been reused).
alive() {
  [ -f "$1" ] && kill -0 "$(cat "$1")" 2>/dev/null || return 1
  case "$(tr '\0' ' ' 2>/dev/null <"/proc/$(cat "$1")/cmdline")" in
    /usr/sbin/gluster*) return 0 ;;
    *) return 1 ;;
  esac
}

# Ends the process whose id is in pid file $1: TERM, then KILL after five seconds.
end_pid() {
  alive "$1" || { rm -f "$1"; return 0; }
  local pid i
  pid=$(cat "$1")
  kill "$pid" 2>/dev/null || true
  for i in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null
  rm -f "$1"
}

down() {
  set +e
  # By the mount table: a mount whose client is gone (the cut-off machine) fails every stat.
  for m in "$MOUNT1" "$MOUNT2"; do
    if awk -v m="$m" '$2 == m { found = 1 } END { exit !found }' /proc/self/mounts; then
      umount "$m" 2>/dev/null || umount -l "$m"
    fi
  done
  end_pid $STATE/client1.pid
  end_pid $STATE/client2.pid
  if alive $STATE/glusterd.pid; then
    gluster_cli volume stop $VOL force >/dev/null 2>&1
    gluster_cli volume delete $VOL >/dev/null 2>&1
  fi
  # The brick's own daemon, should the volume not have stopped it.
  for p in /var/run/gluster/vols/$VOL/*.pid; do [ -f "$p" ] && end_pid "$p"; done
  end_pid $STATE/glusterd.pid
  rm -rf /var/run/gluster/vols/$VOL
  ip netns del $NS_SRV 2>/dev/null   # the veth pair goes with its namespaces
  ip netns del $NS_M2 2>/dev/null
  ip link del $VETH1 2>/dev/null
  rm -rf $STATE $BRICK_ROOT          # a reused brick keeps its volume id and would refuse
  set -e
}

install_packages() {
  command -v glusterd >/dev/null && command -v glusterfs >/dev/null && return
  say "installing glusterfs-server glusterfs-client"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq glusterfs-server glusterfs-client >/dev/null
}

# Machine 1's client is started as the mount helper would start it, with a pid file; machine
# 2's is mounted the SysOp's way, with the guide's fstab options through mount -t glusterfs,
# and its pid is found as the client serving that mount point.
client1() {
  local options=()
  [ "$MODE" = --stock ] || options=(--direct-io-mode=enable --attribute-timeout=0 --entry-timeout=0)
  mkdir -p $MOUNT1
  nsenter --net=/run/netns/$NS_SRV /usr/sbin/glusterfs --process-name fuse --volfile-server=$SRV \
    --volfile-id=/$VOL "${options[@]}" --pid-file=$STATE/client1.pid \
    --log-file=$STATE/client1.log $MOUNT1
}

client2() {
  local options=log-file=$STATE/client2.log
  [ "$MODE" = --stock ] ||
    options=defaults,_netdev,direct-io-mode=enable,attribute-timeout=0,entry-timeout=0,$options
  mkdir -p $MOUNT2
  nsenter --net=/run/netns/$NS_M2 mount -t glusterfs -o $options $SRV:/$VOL $MOUNT2
  local p args
  for p in /proc/[0-9]*; do
    args=$(tr '\0' '\n' 2>/dev/null <$p/cmdline) || continue
    [ "$(head -n 1 <<<"$args")" = /usr/sbin/glusterfs ] && [ "$(tail -n 1 <<<"$args")" = $MOUNT2 ] &&
      echo "${p#/proc/}" >$STATE/client2.pid
  done
  [ -f $STATE/client2.pid ] || { say "no client serves $MOUNT2" >&2; return 1; }
}

up() {
  install_packages
  mkdir -p $STATE/glusterd $BRICK
  ip netns add $NS_SRV
  ip netns add $NS_M2
  ip link add $VETH1 type veth peer name $VETH2
  ip link set $VETH1 netns $NS_SRV
  ip link set $VETH2 netns $NS_M2
  ip -n $NS_SRV addr add $SRV/24 dev $VETH1
  ip -n $NS_M2 addr add $M2/24 dev $VETH2
  for l in $NS_SRV:lo $NS_SRV:$VETH1 $NS_M2:lo $NS_M2:$VETH2; do ip -n "${l%%:*}" link set "${l#*:}" up; done
  # glusterd with a working directory and a socket of its own, so that nothing of a board's
  # real GlusterFS set-up on this machine is touched.
  cat >$STATE/glusterd.vol <<EOF
volume management
    type mgmt/glusterd
    option working-directory $STATE/glusterd
    option transport-type socket
    option glusterd-sockfile $SOCK
    option transport.socket.listen-port 24007
    option ping-timeout 0
    option event-threads 1
end-volume
EOF
  nsenter --net=/run/netns/$NS_SRV /usr/sbin/glusterd -f $STATE/glusterd.vol -p $STATE/glusterd.pid \
    -l $STATE/glusterd.log
  local i
  for i in $(seq 100); do gluster_cli volume list >/dev/null 2>&1 && break; sleep 0.1; done
  gluster_cli volume create $VOL $SRV:$BRICK force >/dev/null # force: the brick is on /
  if [ "$MODE" != --stock ]; then
    # The client-side caches that hand a node stale data under a lock another machine released.
    for o in write-behind quick-read open-behind stat-prefetch; do
      gluster_cli volume set $VOL performance.$o off >/dev/null
    done
  fi
  gluster_cli volume start $VOL >/dev/null
  client1
  client2
  for i in $(seq 100); do mountpoint -q $MOUNT2 && [ -d $MOUNT2/. ] && break; sleep 0.1; done
  echo ok >$MOUNT1/.probe
  [ "$(cat $MOUNT2/.probe)" = ok ] || { say "machine 2 does not see machine 1's file" >&2; return 1; }
  rm $MOUNT1/.probe
}

down                                 # a killed run's leftovers
trap down EXIT
trap "exit 130" INT TERM HUP   # so that the tear-down runs on these too
up
settings="the settings the SysOp's guide gives"
[ "$MODE" = --stock ] && settings="stock settings"
say "volume $VOL mounted at $MOUNT1 (machine 1) and $MOUNT2 (machine 2, over the veth pair)," \
  "$settings"
set +e
ZENDARO_MACHINES="$MOUNT1:$MOUNT2" ZENDARO_MACHINES_STOCK=${MODE:+1} \
  ZENDARO_MACHINES_CUT=$(cat $STATE/client2.pid) \
  "$BUILD/zendaro_e2e_tests" --gtest_brief=1 --gtest_filter='MachinesEndToEnd.*' | tee $STATE/test.log
rc=${PIPESTATUS[0]}
set -e
if [ "$MODE" = --stock ]; then
  # Lost updates show as a name enrolled twice or a balance the log does not account for.
  if grep -q -e ' has two records' -e ', the log says ' $STATE/test.log; then
    say "stock settings: the test found lost updates, as it should"
    exit 0
  fi
  say "stock settings: no lost update was found this time" >&2
  exit 1
fi
exit $rc
