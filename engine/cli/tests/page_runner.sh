# page FILE --url URL against a loopback peer: one console line per failing
# script (a syntax error, an external script's uncaught error with its frame
# lines), DOMContentLoaded before load, a script inserted by script run in
# the same turn, inserted scripts past a turn's cap waiting for --pump,
# OMBRIX_SKIP_SCRIPT, and localStorage kept in a --storage file from one run
# to the next.
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$tmp"' EXIT
start_loader_peer

cat > "$tmp/www/first.html" <<'HTML'
<!DOCTYPE html><body><script>console.log(1)</script><script>(</script><script src="app.js"></script>
<script>
document.addEventListener('DOMContentLoaded', () => console.log('DOMContentLoaded'));
window.addEventListener('load', () => console.log('load'));
const s = document.createElement('script');
s.textContent = "console.log('inserted')";
document.body.insertBefore(s, null);
console.log('stored ' + localStorage.getItem('visits'));
localStorage.setItem('visits', String(Number(localStorage.getItem('visits')) + 1));
</script>
HTML
printf 'function thrower() { throw new Error("x"); }\nthrower();\n' > "$tmp/www/app.js"
run_first() { "$CLI" page "$tmp/www/first.html" --url "$base/first.html" --dump none --storage "$tmp/store.json"; }
expect_out "first run" "1
Uncaught SyntaxError: unexpected end of input (near: ( Eof)
Uncaught Error: x (in app.js)
    at thrower ($base/app.js:1:28)
    at $base/app.js:2:1
stored null
inserted
DOMContentLoaded
load" run_first
stored_line() { run_first | grep stored; }
expect_out "second run reads the stored item" "stored 1" stored_line

# 300 scripts inserted at once: the page's own three turns (after its
# script and in its two settles) run 96 each, the rest wait for a pump.
cat > "$tmp/www/many.html" <<'HTML'
<!DOCTYPE html><body><script>
var n = 0;
for (let i = 0; i < 300; i++) {
  const s = document.createElement('script');
  s.textContent = 'document.body.dataset.n = ++n';
  document.body.insertBefore(s, null);
}
</script>
HTML
count() { "$CLI" page "$tmp/www/many.html" --url "$base/many.html" "$@" | grep -o 'data-n="[0-9]*"' | head -1; }
expect_out "a pump runs the last twelve" 'data-n="300"' count --pump 1
expect_out "without a pump twelve wait" 'data-n="288"' count

printf '<!DOCTYPE html><body><script>for (const src of ["ads.js", "tracker/x.js", "ok.js"]) {\n  const s = document.createElement("script"); s.src = src; document.body.appendChild(s); }</script>' \
  > "$tmp/www/skip.html"
printf 'console.log("ok ran")' > "$tmp/www/ok.js"
skip_run() { OMBRIX_SKIP_SCRIPT=ads,tracker/ "$CLI" page "$tmp/www/skip.html" --url "$base/skip.html" --dump none; }
expect_out "skip list" "engine: skipped script ads.js
engine: skipped script tracker/x.js
ok ran" skip_run

expect_fail "bad pump count" "$CLI" page "$tmp/www/many.html" --pump x
printf '[1]' > "$tmp/bad.json"
expect_fail "storage file that is not an object" "$CLI" page "$tmp/www/many.html" --storage "$tmp/bad.json"
finish
