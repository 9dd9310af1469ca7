#!/usr/bin/env bash
# Installs what is missing, builds a Release build and starts qx Tavro with the arguments
# given to this script.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRO_BENCHMARKS=OFF
cmake --build "$build" --parallel "$(nproc)" --target qx_tavro
exec "$build/bin/qx_tavro" "$@"
