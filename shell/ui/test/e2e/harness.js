// What every browser test file sets up: the preview server and the engine
// named by OMBRIX_ENGINE (chromium or webkit) for the whole file, and a test
// that skips itself when that engine is not installed.
import { after, before } from 'node:test';
import { startPreview } from './server.js';
import { chromiumDriver, webkitDriver } from './drivers.js';

export const ENGINE = process.env.OMBRIX_ENGINE || 'chromium';

// `onDriver` receives the driver (null without the engine) before the tests run.
export function useEngine(onDriver) {
  let server;
  let driver = null;
  before(async () => {
    server = await startPreview();
    driver = ENGINE === 'webkit' ? await webkitDriver(server.url) : await chromiumDriver(server.url);
    onDriver(driver);
  });
  after(async () => {
    await driver?.quit();
    await server?.close();
  });
  return (t) => {
    if (!driver) t.skip(`${ENGINE} is not installed`);
    return !driver;
  };
}
