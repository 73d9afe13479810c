. "$(dirname "$0")/lib.sh"
expect_out "help lists itself" "$("$CLI" help | grep -c '^  help ')" echo 1
expect_fail "unknown command" "$CLI" no-such-command
finish
