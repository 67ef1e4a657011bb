#!/bin/sh
# Runs a program on the display that xvfb-run made, under a window manager, so that its windows get
# a title bar and a frame as on a desktop; the window manager ends with the program.
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
"$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit "$status"
