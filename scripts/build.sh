#!/usr/bin/env bash
# Configures and builds one build folder, with warnings as errors. Usage:
# scripts/build.sh BUILD_DIR [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$1
shift
cmake -S . -B "$build_dir" -G Ninja -DVORLENT_WERROR=ON "$@" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
