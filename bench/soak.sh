#!/usr/bin/env bash
# The endpoint soak tests, longer and on a Release build, for their figures
# (descriptors and resident memory before, during and after each wave):
#
#     bench/soak.sh [scale]     # scale 10 (default): 10,000 idle connections,
#                               # 50 rounds of dropped streams, 5,000 sessions
#
# scripts/test runs the same tests at scale 1 on the sanitizer build. About
# a minute at scale 10. Not part of scripts/test.
set -euo pipefail
cd "$(dirname "$0")/.."

scale=${1:-10}
build=${ORVANTA_SOAK_BUILD_DIR:-build/soak}
scripts/install-deps
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel "${ORVANTA_BUILD_JOBS:-$(nproc)}" --target soak_tests orvanta-endpoint-fixture >/dev/null
ORVANTA_SOAK_SCALE=$scale exec timeout 900 "$build/tests/soak/soak_tests" --gtest_filter='EndpointSoak.*'
