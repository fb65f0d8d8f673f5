#!/usr/bin/env bash
# Installs the system packages, builds in Release and runs the whole test suite.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

brivane_install_packages
brivane_build -DBRIVANE_BUILD_TESTS=ON "$@"
cd "$BRIVANE_BUILD"

# Tests that need a display fail without one instead of skipping.
export CI=1

# Sanitizer builds: every report fails its test, and the reports that lie wholly inside
# JUCE's or lilv's own code are suppressed (each entry in the files says why).
sanitizers="$(sed -n 's/^BRIVANE_SANITIZE:[A-Z]*=//p' CMakeCache.txt)"
if [[ "$sanitizers" == *address* ]]; then
    export LSAN_OPTIONS="suppressions=$BRIVANE_ROOT/tests/lsan.supp:print_suppressions=0:${LSAN_OPTIONS:-}"
fi
if [[ "$sanitizers" == *undefined* ]]; then
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}"
fi
xvfb_server_args="-screen 0 1920x1200x24"
if [[ "$sanitizers" == *thread* ]]; then
    export TSAN_OPTIONS="suppressions=$BRIVANE_ROOT/tests/tsan.supp:print_suppressions=0:${TSAN_OPTIONS:-}"
    # The thread sanitizer does not see X shared-memory images attach: JUCE's windows would
    # paint into addresses whose old writes (a finished thread's stack) it still remembers.
    xvfb_server_args+=" -extension MIT-SHM"
fi
# The snapshot program starts a server of its own with the same arguments.
export BRIVANE_XVFB_ARGS="$xvfb_server_args"
ctest_command=(ctest --output-on-failure --parallel "$BRIVANE_JOBS" --timeout 900)
status=0
if [ -z "${DISPLAY:-}" ]; then
    # Editors and dialogs open real windows: give them a virtual display.
    xvfb-run -a -s "$xvfb_server_args" "${ctest_command[@]}" || status=$?
else
    "${ctest_command[@]}" || status=$?
fi
echo "Editor snapshots: $BRIVANE_BUILD/snapshots"
exit $status
