# Helpers for the command-line tests (sourced, not run: it has no test of its own).
fails=0
# expect_out NAME EXPECTED COMMAND...   standard output must equal EXPECTED, status 0
expect_out() {
  local name=$1 expected=$2; shift 2
  local got
  got=$("$@" 2>/dev/null); local rc=$?
  if [ $rc -ne 0 ] || [ "$got" != "$expected" ]; then
    echo "FAIL $name: status $rc, got: $got"; echo "  expected: $expected"; fails=$((fails+1))
  fi
}
# expect_fail NAME COMMAND...   status must be 1 with a message on standard error
expect_fail() {
  local name=$1; shift
  local err
  err=$("$@" 2>&1 >/dev/null); local rc=$?
  if [ $rc -ne 1 ] || [ -z "$err" ]; then
    echo "FAIL $name: status $rc, stderr: $err"; fails=$((fails+1))
  fi
}
finish() {
  if [ $fails -ne 0 ]; then echo "$fails failed"; exit 1; fi
  echo "all passed"
}
