#!/bin/sh
# run_fuzz.sh FUZZER SECONDS WORK_DIR SEED_FILE...
# Paths must be absolute: the fuzzer works in a folder of its own.
# Starts from the seeds each time, in a fresh working folder, so a run never
# depends on what an earlier run found; a crashing input is kept in WORK_DIR.
set -eu
fuzzer=$1 seconds=$2 work=$3
shift 3
rm -rf "$work"
mkdir -p "$work/corpus" "$work/seeds"
for seed in "$@"; do cp "$seed" "$work/seeds/"; done
exec "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work/" \
    "$work/corpus" "$work/seeds"
