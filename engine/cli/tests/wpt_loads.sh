# wpt: a page's network loads as a new user tries them: an image that loads
# and one answered 404 (their events in order), fetch of a JSON file, a 404
# that is a response, a worker that echoes and a WebSocket to a loopback
# echo peer (python3-websockets) the test starts.
. "$(dirname "$0")/lib.sh"
harness="$TESTDATA_DIR/wpt/resources/testharness.js"
png="$TESTDATA_DIR/png/pngsuite/basn0g01.png"
if [ ! -f "$harness" ] || [ ! -f "$png" ]; then echo "skipped: no testharness.js or PNG in the test data"; exit 0; fi
tree=$(mktemp -d)
peer=
trap '[ -n "$peer" ] && kill "$peer" 2>/dev/null; rm -rf "$tree"' EXIT
port=$(free_port)
/usr/bin/python3 - "$port" <<'PY' >/dev/null 2>&1 &
import asyncio, sys
import websockets
async def echo(ws, path=None):
    async for message in ws:
        await ws.send(message)
async def main():
    async with websockets.serve(echo, "127.0.0.1", int(sys.argv[1])):
        await asyncio.sleep(600)
asyncio.run(main())
PY
peer=$!
wait_port "$port" || { echo "FAIL the echo peer did not start"; exit 1; }
mkdir -p "$tree/resources" "$tree/t"
cp "$harness" "$tree/resources/"
cp "$png" "$tree/t/img.png"
echo '{"a": [1, 2], "b": "x"}' > "$tree/t/data.json"
echo 'onmessage = function (e) { postMessage({echo: e.data}); };' > "$tree/t/echo-worker.js"
cat > "$tree/t/loads.html" <<PAGE
<!doctype html>
<script src=/resources/testharness.js></script>
<script src=/resources/testharnessreport.js></script>
<script>
async_test(function (t) {
  var seen = [];
  var good = document.createElement('img'), bad = document.createElement('img');
  good.onload = t.step_func(function () { seen.push('load ' + good.naturalWidth + 'x' + good.naturalHeight); });
  bad.addEventListener('error', t.step_func(function () {
    seen.push('error ' + bad.complete);
    assert_array_equals(seen, ['load 32x32', 'error true']);
    t.done();
  }));
  good.src = 'img.png';
  setTimeout(function () { bad.src = 'missing.png'; }, 200);
}, 'an image loads, then a 404 image fails');
promise_test(function () {
  return fetch('data.json').then(function (r) {
    assert_true(r.ok);
    return r.json();
  }).then(function (j) { assert_equals(JSON.stringify(j), '{"a":[1,2],"b":"x"}'); });
}, 'fetch reads JSON');
promise_test(function () {
  return fetch('missing.json').then(function (r) { assert_false(r.ok); assert_equals(r.status, 404); });
}, 'a 404 is a response with ok false');
async_test(function (t) {
  var w = new Worker('echo-worker.js');
  w.onmessage = t.step_func_done(function (e) { assert_equals(e.data.echo.n, 7); });
  w.postMessage({n: 7});
}, 'a worker echoes');
async_test(function (t) {
  var w = new Worker('missing-worker.js');
  w.onerror = t.step_func_done(function (e) { assert_true(e.message.indexOf('Worker failed to load missing-worker.js') >= 0, e.message); });
}, 'a worker whose script is a 404 reports an error');
async_test(function (t) {
  var ws = new WebSocket('ws://127.0.0.1:$port/echo');
  assert_equals(ws.readyState, WebSocket.CONNECTING);
  ws.onopen = t.step_func(function () { ws.send('ping'); });
  ws.onmessage = t.step_func(function (e) { assert_equals(e.data, 'ping'); ws.close(1000); });
  ws.onclose = t.step_func_done(function (e) { assert_true(e.wasClean); assert_equals(e.code, 1000); });
}, 'a websocket echoes');
</script>
PAGE
expect_out "every load of the page" 'PASS an image loads, then a 404 image fails
PASS fetch reads JSON
PASS a 404 is a response with ok false
PASS a worker echoes
PASS a worker whose script is a 404 reports an error
PASS a websocket echoes
summary: 6 passed, 0 failed, 0 timed out, harness OK' bounded "$CLI" wpt "$tree/t/loads.html"
# The runner's own server: substitutions in a .sub. file and its WebSocket echo.
cat > "$tree/t/own-echo.sub.html" <<'PAGE'
<!doctype html>
<script src=/resources/testharness.js></script>
<script src=/resources/testharnessreport.js></script>
<script>
async_test(function (t) {
  var ws = new WebSocket('ws://{{host}}:{{ports[ws][0]}}/echo');
  ws.onopen = t.step_func(function () { ws.send('over the runner'); });
  ws.onmessage = t.step_func(function (e) { assert_equals(e.data, 'over the runner'); ws.close(3001, 'done'); });
  ws.onclose = t.step_func_done(function (e) { assert_true(e.wasClean); assert_equals(e.code, 3001); assert_equals(e.reason, 'done'); });
}, 'the runner echoes');
</script>
PAGE
expect_out "the runner's echo endpoint" 'PASS the runner echoes
summary: 1 passed, 0 failed, 0 timed out, harness OK' bounded "$CLI" wpt "$tree/t/own-echo.sub.html"
finish
