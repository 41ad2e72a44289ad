#!/usr/bin/env bash
# Sets up, builds the program (not its tests) and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
exec build/velmora/velmora
