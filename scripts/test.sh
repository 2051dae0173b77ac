#!/bin/sh
# Builds Vellumark with warnings as errors and runs the whole test suite.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build-tests}
BUILD_DIR=$build BUILD_TYPE=Debug CMAKE_ARGS="-DVMK_WERROR=ON" "$here/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 300
