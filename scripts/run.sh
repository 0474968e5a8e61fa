#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Unless a score server already answers on
# the game's default address, a local one runs beside the game (its database in the user's data
# folder) and stops when the game ends. The game keeps its score file in that folder too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$root/build" -DQUORVANE_TESTS=OFF -DQUORVANE_BENCH=OFF

data="${XDG_DATA_HOME:-$HOME/.local/share}/quorvane"
mkdir -p "$data"
port=8470
server=""
if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
  "$root/build/server/quorvane-scored" --port "$port" --db "$data/scores.db" \
    --verifier "$root/build/quorvane-verify" 2>>"$data/scored.log" &
  server=$!
  trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true' EXIT
fi

cd "$data"
status=0
"$root/build/quorvane" || status=$?
exit $status
