# The event loop from outside: after the script the shell runs jobs, host
# events and due timers until nothing is queued, on a virtual clock; a page
# settles its timers before it is dumped or rendered.
. "$(dirname "$0")/lib.sh"
dir=$(mktemp -d)
tmp=$dir
trap 'rm -rf "$dir"' EXIT
lines() { printf '%s\n' "$@"; }

# What a new user tries first, with the lines node prints for it.
expect_run "timers after the script's jobs, by delay" "$(lines s p a b)" "" 0 -e \
  'setTimeout(()=>console.log("b"),10); setTimeout(()=>console.log("a"),0); Promise.resolve().then(()=>console.log("p")); console.log("s")'
expect_run "an interval that clears itself after three runs" "$(lines 1 2 3)" "" 0 -e \
  'var n = 0, id = setInterval(() => { console.log(++n); if (n == 3) clearInterval(id); }, 1000)'
expect_run "awaiting a thenable gives its value" "5" "" 0 -e 'console.log(await {then(r){r(5)}})'
# A delay is a position on the time line, not a wait: this would take days.
expect_run "long delays run at once, in order" "$(lines short long)" "" 0 -e \
  'setTimeout(() => console.log("long"), 1e9); setTimeout(() => console.log("short"), 5000)'
expect_run "animation frames step by 16" "$(lines 16 32 48)" "" 0 -e \
  'requestAnimationFrame(t => { console.log(t); requestAnimationFrame(u => console.log(u)); }); requestAnimationFrame(t => console.log(t))'
expect_run "queueMicrotask and reportError" "$(lines sync micro)" "Uncaught TypeError: bad" 0 -e \
  'queueMicrotask(() => { console.log("micro"); reportError(new TypeError("bad")); }); console.log("sync")'
expect_run "an awaited timer resumes the script before later timers" "$(lines before after later)" "" 0 -e \
  'setTimeout(() => console.log("later"), 500); console.log("before");
   await new Promise(r => setTimeout(r, 250)); console.log("after")'
# An interval that never stops ends at the settle loop's bound.
expect_run "a busy interval stops the run" "" "Uncaught RangeError: event loop did not settle" 1 -e \
  'setInterval(() => {}, 0)'
expect_run "the completion is printed before the bound is reported" "7" \
  "Uncaught RangeError: event loop did not settle" 1 --print-completion -e 'setInterval(() => {}, 0); 7'

# A page: the element a timer appends after 100 ms is in the dump and in the
# rendered height.
cat > "$dir/late.html" <<'H'
<body style="margin:0"><p>first</p><script>setTimeout(() => { for (let i = 0; i < 10; i++) { const p = document.createElement('p'); p.textContent = 'late ' + i; document.body.appendChild(p); } console.log('appended'); }, 100)</script></body>
H
out=$("$CLI" page "$dir/late.html")
case "$out" in
  appended*"<p>late 0</p>"*"<p>late 9</p>"*) ;;
  *) echo "FAIL page shows what its timer appended: got $out"; fails=$((fails+1)) ;;
esac
short=$("$CLI" render "$dir/late.html" --width 200 --no-scripts -o "$dir/short.png")
tall=$("$CLI" render "$dir/late.html" --width 200 -o "$dir/tall.png")
if [ "${tall#200x}" -le "${short#200x}" ]; then
  echo "FAIL render shows what the timer appended: $short without scripts, $tall with them"; fails=$((fails+1))
fi
# A page whose interval never stops still comes back, after its three
# settle passes of at most 1,000 callbacks each.
cat > "$dir/busy.html" <<'H'
<p id=n></p><script>var n = 0; setInterval(() => { document.getElementById('n').textContent = ++n; }, 0)</script>
H
out=$("$CLI" page "$dir/busy.html" --dump html)
case "$out" in
  *'<p id="n">3000</p>'*) ;;
  *) echo "FAIL a busy page settles within its bounds: got $out"; fails=$((fails+1)) ;;
esac
finish
