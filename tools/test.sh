#!/usr/bin/env bash
# Installs the system packages, builds in Release and runs the whole test suite.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

brivane_install_packages
brivane_build -DBRIVANE_BUILD_TESTS=ON "$@"
cd "$BRIVANE_BUILD"

# Tests that need a display fail without one instead of skipping.
export CI=1
ctest_command=(ctest --output-on-failure --parallel "$BRIVANE_JOBS" --timeout 900)
status=0
if [ -z "${DISPLAY:-}" ]; then
    # Editors and dialogs open real windows: give them a virtual display.
    xvfb-run -a -s "-screen 0 1920x1200x24" "${ctest_command[@]}" || status=$?
else
    "${ctest_command[@]}" || status=$?
fi
echo "Editor snapshots: $BRIVANE_BUILD/snapshots"
exit $status
