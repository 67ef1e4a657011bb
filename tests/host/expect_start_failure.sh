#!/bin/sh
# expect_start_failure.sh PROGRAM: runs the desktop program where it cannot start. It prints why on
# its error output and then waits in a message box for the user; once the line has come, the box
# has nothing more to tell this test, so the program is ended here. Fails when the program ends
# without the line.
fifo=$(mktemp -u)
mkfifo "$fifo" || exit 1
"$@" 2>"$fifo" >/dev/null &
pid=$!
status=1
while IFS= read -r line; do
  printf '%s\n' "$line" >&2
  case $line in
  *"error while running Sorvint School application"*)
    status=0
    kill "$pid" 2>/dev/null
    break
    ;;
  esac
done <"$fifo"
wait "$pid" 2>/dev/null
rm -f "$fifo"
exit $status
