#!/usr/bin/env bash
# Installs what is missing, builds the release preset and runs the application.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
# A parallel level the user set is theirs to keep; otherwise every core builds.
cmake --build --preset release -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target quill bundles
exec build/release/app/quill "$@"
