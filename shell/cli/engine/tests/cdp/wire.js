// The server's wire rules, driven with the ws client: discovery bodies, the
// Host and Origin checks, the connection cap, ping and pong, binary
// messages, and the message size cap. Prints "ok" or throws.
const http = require("http");
const WebSocket = require("ws");
const assert = require("assert");

const port = Number(process.argv[2]);
const wsUrl = `ws://127.0.0.1:${port}/devtools/page/ombrix`;

function get(path, headers = {}) {
  return new Promise((resolve, reject) => {
    const req = http.get({ host: "127.0.0.1", port, path, headers }, (res) => {
      let body = "";
      res.on("data", (d) => (body += d));
      res.on("end", () => resolve({ status: res.statusCode, headers: res.headers, body }));
    });
    req.on("error", reject);
  });
}

function open(options = {}) {
  return new Promise((resolve, reject) => {
    const ws = new WebSocket(wsUrl, options);
    ws.once("open", () => resolve(ws));
    ws.once("unexpected-response", (_, res) => reject(new Error("status " + res.statusCode)));
    ws.once("error", reject);
  });
}

function nextMessage(ws) {
  return new Promise((resolve, reject) => {
    ws.once("message", (data, binary) => resolve({ text: data.toString(), binary }));
    ws.once("close", (code) => reject(new Error("closed " + code)));
  });
}

function closed(ws) {
  return new Promise((resolve) => ws.once("close", (code) => resolve(code)));
}

async function call(ws, request) {
  ws.send(JSON.stringify(request));
  return JSON.parse((await nextMessage(ws)).text);
}

(async () => {
  const ws = `ws://127.0.0.1:${port}/devtools/page/ombrix`;
  const version = await get("/json/version");
  assert.strictEqual(version.status, 200);
  assert.strictEqual(version.headers["content-type"], "application/json");
  assert.strictEqual(version.headers.connection, "close");
  assert.strictEqual(version.body,
    `{"Browser":"Ombrix/0.1","Protocol-Version":"1.3","webSocketDebuggerUrl":"${ws}"}`);
  const list = `[{"id":"ombrix","type":"page","title":"Ombrix engine","url":"ombrix://engine","webSocketDebuggerUrl":"${ws}"}]`;
  for (const path of ["/json", "/json/list", "/json/list?for_tab"]) assert.strictEqual((await get(path)).body, list, path);
  for (const path of ["/json/", "/JSON", "/", "/json/new"]) {
    const r = await get(path);
    assert.strictEqual(r.status, 200, path);
    assert.strictEqual(r.body, '{"error":"not found"}', path);
    assert.strictEqual(r.headers["content-length"], "21", path);
  }
  const protocol = JSON.parse((await get("/json/protocol")).body);
  const page = protocol.domains.find((d) => d.domain === "Page");
  assert.ok(page.commands.some((c) => c.name === "navigate") && page.events.some((e) => e.name === "loadEventFired"));
  assert.ok(protocol.domains.find((d) => d.domain === "Runtime").commands.some((c) => c.name === "evaluate"));

  // Host names this port only; an Origin needs the user's leave.
  for (const host of [`evil.test:${port}`, `127.0.0.1:${port + 1}`, `localhost.evil.test:${port}`])
    assert.strictEqual((await get("/json/version", { Host: host })).status, 403, host);
  assert.strictEqual((await get("/json/version", { Host: `localhost:${port}` })).status, 200);
  assert.strictEqual((await get("/json/version", { Origin: "https://evil.test" })).status, 403);
  await assert.rejects(open({ origin: "https://evil.test" }), /status 403/);
  await assert.rejects(open({ headers: { Host: `evil.test:${port}` } }), /status 403/);
  await assert.rejects(new Promise((resolve, reject) => {
    const s = new WebSocket(`ws://127.0.0.1:${port}/foo`);
    s.once("open", resolve);
    s.once("unexpected-response", (_, res) => reject(new Error("status " + res.statusCode)));
  }), /status 404/);

  // Ping gets its pong; a binary message gets nothing and the session goes on.
  const a = await open();
  const pong = new Promise((resolve) => a.once("pong", (data) => resolve(data.toString())));
  a.ping("hello ping");
  assert.strictEqual(await pong, "hello ping");
  a.send(Buffer.from('{"id":9,"method":"Page.enable"}'), { binary: true });
  assert.deepStrictEqual(await call(a, { id: 1, method: "Page.enable" }), { id: 1, result: {} });

  // At most 16 connections: the 17th is told 503 and closed.
  const more = [];
  for (let i = 0; i < 15; i++) more.push(await open());
  await assert.rejects(open(), /status 503/);
  for (const s of more) s.close();
  await Promise.all(more.map(closed));
  await new Promise((r) => setTimeout(r, 200));

  // A message past 16 MiB closes its own session with 1009, no other.
  const b = await open();
  const bClosed = closed(b);
  b.send("x".repeat(17 << 20));
  assert.strictEqual(await bClosed, 1009);
  assert.deepStrictEqual(await call(a, { id: 2, method: "Browser.getVersion" }), {
    id: 2,
    result: { protocolVersion: "1.3", product: "Ombrix/0.1", revision: "ombrix", userAgent: "Ombrix/0.1",
              jsVersion: "ombrix-vm" },
  });
  a.close();
  await closed(a);
  console.log("ok");
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
