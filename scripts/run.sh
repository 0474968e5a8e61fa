#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$root/build" -DQUORVANE_TESTS=OFF -DQUORVANE_BENCH=OFF
exec "$root/build/quorvane"
