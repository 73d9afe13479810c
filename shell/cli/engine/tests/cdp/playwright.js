// playwright-core's connectOverCDP against the server: the default context's
// page goes to the shop page and reads its title and heading. Prints them
// as one JSON line.
const { chromium } = require("playwright-core");

(async () => {
  const [port, base] = process.argv.slice(2);
  const browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`, { timeout: 20000 });
  const context = browser.contexts()[0] || (await browser.newContext());
  const page = context.pages()[0] || (await context.newPage());
  await page.goto(base + "/index.html");
  console.log(JSON.stringify([await page.title(), await page.textContent("h1"), await page.locator("li.item").count()]));
  await browser.close();
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
