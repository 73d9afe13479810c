# The js_semantics.cases table again with every loop tiering up at its first
# arrival (the baseline tier only): the JIT must give node's output too.
export OMBRIX_JIT_EAGER=1 OMBRIX_NO_NATIVE_JIT=1
. "$(dirname "$0")/js_semantics.sh"
