#!/bin/sh
# Runs a program on the display there is (CI wraps the whole run in xvfb-run); without one,
# under a private Xvfb with Mesa's software driver.
if [ -n "$DISPLAY" ]; then exec "$@"; fi
exec xvfb-run -a -s "-screen 0 1280x720x24" "$@"
