#!/usr/bin/env bash
# Draws the gadget catalogue again and keeps the pictures that changed in docs/catalogue/:
#   bash docs/update-catalogue.sh [build dir]      (default: build/)
# Review the changed pictures (git diff --stat docs/catalogue) before committing them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
bash "$root/scripts/build.sh" "$build" --target orbel_catalogue_test -DQUORVANE_TESTS=ON
ORBEL_CATALOGUE_UPDATE=1 "$build/tests/gui/orbel_catalogue_test"
