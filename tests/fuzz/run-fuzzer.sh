#!/bin/sh
# run-fuzzer.sh FUZZER SEEDS WORK [DICT]
# Fuzzes for FUZZ_SECONDS (default 20) starting from the committed seeds. New inputs and any
# crashing input go under WORK (the build folder), never into the seed folder.
set -eu
fuzzer=$1 seeds=$2 work=$3 dict=${4:-}
mkdir -p "$work/corpus" "$work/artifacts"
set -- -max_total_time="${FUZZ_SECONDS:-20}" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$work/artifacts/"
if [ -n "$dict" ]; then set -- "$@" -dict="$dict"; fi
exec "$fuzzer" "$@" "$work/corpus" "$seeds"
