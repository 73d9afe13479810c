// The order in which promise jobs, timers and async functions run.
const out = [];
const log = (s) => out.push(s);
setTimeout(() => log("timeout 0"), 0);
setTimeout(() => log("timeout 10"), 10);
Promise.resolve().then(() => log("micro 1")).then(() => log("micro 2"));
queueMicrotask(() => log("queueMicrotask"));
(async () => {
  log("async start");
  await null;
  log("after await 1");
  await new Promise((r) => setTimeout(r, 5));
  log("after timer await");
})();
async function thrower() { await 1; throw new TypeError("async boom"); }
thrower().catch((e) => log(`caught ${e.name}: ${e.message}`));
new Promise((resolve) => { log("executor"); resolve("v"); }).then((v) => log(`then ${v}`));
const thenable = { then(res) { log("thenable then"); res("t"); } };
Promise.resolve(thenable).then((v) => log(`thenable resolved ${v}`));
log("sync end");
setTimeout(() => {
  console.log(out.join("\n"));
}, 50);
