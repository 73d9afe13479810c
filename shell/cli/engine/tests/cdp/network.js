// chrome-remote-interface against the server, with the protocol descriptor
// it fetches by default: Network.enable, then a navigation; prints the
// requests announced, in order, and the page's title through Runtime.evaluate.
const CDP = require("chrome-remote-interface");

(async () => {
  const [port, url] = process.argv.slice(2);
  const client = await CDP({ host: "127.0.0.1", port: Number(port) });
  const { Network, Page, Runtime } = client;
  const seen = [];
  const finished = new Set();
  Network.requestWillBeSent((p) => seen.push({ id: p.requestId, type: p.type, url: p.request.url }));
  Network.loadingFinished((p) => finished.add(p.requestId));
  await Network.enable();
  await Page.enable();
  const loaded = Page.loadEventFired();
  const nav = await Page.navigate({ url });
  await loaded;
  const title = await Runtime.evaluate({ expression: "document.title", returnByValue: true });
  console.log(JSON.stringify({ loaderId: nav.loaderId, requests: seen.map((r) => ({ ...r, finished: finished.has(r.id) })),
                               title: title.result.value }));
  await client.close();
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
