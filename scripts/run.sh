#!/usr/bin/env bash
# Sets up the machine, builds the program folder and starts Praxa2018.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default
# Only what the program folder holds: the tests are built by scripts/test.sh.
cmake --build --preset default --target praxa_program_folder
program_dir="build/default/Praxa2018"
# The agency stand-in serves the shipped configuration on 127.0.0.1.
if [ -x "$program_dir/praxa-agency" ] && ! pgrep -x praxa-agency >/dev/null 2>&1; then
    mkdir -p build/agency-data
    nohup "$program_dir/praxa-agency" --data build/agency-data >build/agency.log 2>&1 &
fi
exec "$program_dir/Praxa2018" "$@"
