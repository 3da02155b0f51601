#!/usr/bin/env bash
# Configures and builds Morvane into ./build; says what is missing of what the build needs.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! configured=$(cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo 2>&1); then
  printf '%s\n' "$configured"
  exit 1
fi
printf '%s\n' "$configured" | grep -E '^-- +MISSING' || true
cmake --build build -j"$(nproc)"
