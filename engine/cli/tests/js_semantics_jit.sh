# The js_semantics.cases table again with every loop tiering up at its first
# arrival (the baseline tier only), and with the JIT off: node's output both times.
here=$(dirname "$0")
status=0
OMBRIX_JIT_EAGER=1 OMBRIX_NO_NATIVE_JIT=1 bash "$here/js_semantics.sh" || status=1
OMBRIX_NO_JIT=1 bash "$here/js_semantics.sh" || status=1
exit $status
