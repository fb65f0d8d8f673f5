#!/usr/bin/env bash
# Installs the system packages, builds in Release and runs the whole test suite.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

brivane_install_packages
brivane_build -DBRIVANE_BUILD_TESTS=ON "$@"
cd "$BRIVANE_BUILD"
ctest --output-on-failure --parallel "$BRIVANE_JOBS" --timeout 900
