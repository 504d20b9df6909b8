#!/bin/sh
# zarvo-tr1 with a standard output that cannot be written, a full device (/dev/full) or a closed
# descriptor, for a value, the function list, the help and the version: each must end with status 3 and
# say so on standard error (status 0 would report a value that never arrived as success).
cli=$1
status=0
for args in "laguerre 2 0.5" "beta -1 2" "--list" "--help" "--version"; do
  for target in full closed; do
    if [ "$target" = full ]; then
      err=$("$cli" $args 2>&1 >/dev/full)
    else
      err=$("$cli" $args 2>&1 >&-)
    fi
    code=$?
    case "$err" in
      *"zarvo-tr1: cannot write to standard output"*) said=yes ;;
      *) said=no ;;
    esac
    if [ "$code" -ne 3 ] || [ "$said" = no ]; then
      echo "zarvo-tr1 $args (stdout $target): status $code, standard error: $err"
      status=1
    fi
  done
done
exit $status
