// chrome-remote-interface against the DevTools-protocol server: navigate to
// the page, then print the element tags of DOM.getDocument in document order
// (depth 64: this server reads -1 as no children rather than the whole tree).
const CDP = require("chrome-remote-interface");

(async () => {
  const [port, url] = process.argv.slice(2);
  const client = await CDP({ host: "127.0.0.1", port: Number(port) });
  const { DOM, Page } = client;
  await Page.enable();
  const loaded = Page.loadEventFired();
  await Page.navigate({ url });
  await loaded;
  const { root } = await DOM.getDocument({ depth: 64 });
  const tags = [];
  const stack = [root];
  while (stack.length) {
    const n = stack.pop();
    if (n.nodeType === 1) tags.push(n.nodeName.toLowerCase());
    for (const c of [...(n.children ?? [])].reverse()) stack.push(c);
  }
  console.log(JSON.stringify(tags));
  await client.close();
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
