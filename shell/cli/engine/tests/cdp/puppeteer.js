// puppeteer-core against the server: connect, the one page, goto, evaluate
// and a screenshot of the 800 by 600 viewport puppeteer sets by default.
// Prints one JSON line; the screenshot goes to the file named second.
const puppeteer = require("puppeteer-core");
const fs = require("fs");

(async () => {
  const [port, url, out] = process.argv.slice(2);
  const browser = await puppeteer.connect({ browserURL: `http://127.0.0.1:${port}`, protocolTimeout: 30000 });
  const pages = await browser.pages();
  const page = pages[0];
  const response = await page.goto(url);
  const title = await page.evaluate(() => document.title);
  const sum = await page.evaluate((a, b) => a + b, 2, 3);
  const heading = await page.evaluate(() => document.querySelector("h1").textContent);
  fs.writeFileSync(out, await page.screenshot());
  console.log(JSON.stringify({ pages: pages.length, status: response && response.status(), title, sum, heading }));
  await browser.disconnect();
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
