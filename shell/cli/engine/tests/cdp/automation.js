// What automation scripts do, step by step, under puppeteer-core: go to a
// page, wait for what its script fetches, read with $eval and $$eval, type,
// select, click, read a box, await a promise, hear the console, read the
// cookies, change the viewport, follow a link, click a markup handler, go
// back, read the metrics, submit a form by a click and by Enter, follow a
// script's location, read the markup and a screenshot. `chromium` launches
// Debian's chromium, `engine` connects to the server on PORT; either prints
// the steps' results as one JSON line, which the test compares.
const puppeteer = require("puppeteer-core");
(async () => {
  const [mode, port, base] = process.argv.slice(2);
  const browser = mode === "chromium"
    ? await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true,
                               args: ["--no-sandbox", "--disable-background-networking", "--disable-component-update"] })
    : await puppeteer.connect({ browserURL: `http://127.0.0.1:${port}`, protocolTimeout: 20000 });
  const page = (await browser.pages())[0] || await browser.newPage();
  const out = [];
  async function step(name, f) {
    try { out.push([name, await f()]); } catch (e) { out.push([name, "ERROR " + String(e.message).split("\n")[0]]); }
  }
  const logs = [];
  page.on("console", m => logs.push(m.text()));
  await step("goto", async () => (await page.goto(base + "/index.html")).status());
  await step("title", () => page.title());
  await step("waitForSelector", async () => !!(await page.waitForSelector("li.item", { timeout: 5000 })));
  await step("$$eval", () => page.$$eval("li.item", els => els.map(e => e.textContent)));
  await step("$eval", () => page.$eval("h1", e => e.textContent));
  await step("type", async () => { await page.type("#name", "Ada"); return page.$eval("#name", e => e.value); });
  await step("select", () => page.select("#size", "m"));
  await step("click", async () => { await page.click("#add"); return page.$eval("#cart", e => e.textContent); });
  await step("checkbox", async () => { await page.click("#gift"); return page.$eval("#gift", e => e.checked); });
  await step("boundingBox", async () => { const b = await (await page.$("#add")).boundingBox(); return b && [Math.round(b.width) > 0, Math.round(b.height) > 0]; });
  await step("evaluate promise", () => page.evaluate(() => new Promise(r => setTimeout(() => r(42), 10))));
  await step("console", async () => { await page.evaluate(() => console.log("hello", 1)); return logs.includes("hello 1"); });
  await step("cookies", async () => (await page.cookies()).map(c => c.name + "=" + c.value));
  await step("viewport", async () => { await page.setViewport({ width: 640, height: 480 }); return page.evaluate(() => [innerWidth, innerHeight]); });
  await step("goto second", async () => { await Promise.all([page.waitForNavigation(), page.click("#next")]); return page.url().replace(base, ""); });
  await step("markup onclick", async () => { await page.click("#b"); return page.$eval("#b", e => e.textContent); });
  await step("goBack", async () => { await page.goBack(); return page.url().replace(base, ""); });
  await step("metrics", async () => { const m = await page.metrics(); return typeof m.JSHeapUsedSize === "number" && typeof m.Nodes === "number"; });
  await step("submit", async () => {
    await page.goto(base + "/index.html");
    await page.type("#q", "red shoes");
    await Promise.all([page.waitForNavigation(), page.click("#go")]);
    return [page.url().replace(base, ""), await page.$eval("#r", e => e.textContent)];
  });
  await step("enter submits", async () => {
    await page.goto(base + "/index.html");
    await page.type("#q", "hat");
    await Promise.all([page.waitForNavigation(), page.keyboard.press("Enter")]);
    return page.url().replace(base, "");
  });
  await step("script navigation", async () => {
    await Promise.all([page.waitForNavigation(), page.evaluate(() => { location.href = "/second.html"; })]);
    return page.url().replace(base, "");
  });
  await step("content", async () => (await page.content()).length > 100);
  await step("screenshot", async () => (await page.screenshot()).length > 1000);
  console.log(JSON.stringify(out));
  if (mode === "chromium") await browser.close(); else await browser.disconnect();
})().catch(e => { console.error(e); process.exit(1); });
