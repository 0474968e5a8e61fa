#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the score server's tests, from Debian's postgresql package.
#   postgres_cluster.sh run COMMAND...  makes a cluster in a temporary folder, reachable only
#                                       through a socket in that folder, runs COMMAND with
#                                       QUORVANE_TEST_POSTGRES_URL and QUORVANE_TEST_POSTGRES_DIR
#                                       set, then stops the cluster and deletes the folder
#   postgres_cluster.sh stop|start      stops or starts the cluster of QUORVANE_TEST_POSTGRES_DIR
# PostgreSQL refuses to run as root: as root, the cluster runs as the package's postgres user.
# fsync is off (fast tests) unless QUORVANE_PG_FSYNC=on (durable writes, for the benchmark).
set -euo pipefail

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bin" ]; then
  echo "postgres_cluster.sh: PostgreSQL is not installed (scripts/install-deps.sh)" >&2
  exit 1
fi

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

pg_ctl_on() {
  local dir=$1 action=$2
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 -m fast \
    -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c fsync=${QUORVANE_PG_FSYNC:-off}" "$action" >/dev/null
}

case ${1:-} in
  run)
    shift
    dir=$(mktemp -d /tmp/scored-pg-XXXXXX)
    chmod 755 "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
    cleanup() {
      pg_ctl_on "$dir" stop 2>/dev/null || true
      rm -rf "$dir"
    }
    trap cleanup EXIT
    as_owner "$bin/initdb" -D "$dir/data" -U scored --auth=trust -E UTF8 --no-sync >/dev/null
    pg_ctl_on "$dir" start
    export QUORVANE_TEST_POSTGRES_DIR=$dir
    export QUORVANE_TEST_POSTGRES_URL="postgresql://scored@/postgres?host=$dir"
    status=0
    "$@" || status=$?
    exit $status
    ;;
  stop | start)
    pg_ctl_on "${QUORVANE_TEST_POSTGRES_DIR:?}" "$1"
    ;;
  *)
    echo "usage: postgres_cluster.sh run COMMAND... | stop | start" >&2
    exit 2
    ;;
esac
