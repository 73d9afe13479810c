// `vite preview` of the built chrome (dist/) on a free 127.0.0.1 port. For
// engines without an init-script hook, "/?fixture=NAME" serves the chrome's
// document with the MockShell loaded first; everything else is dist as built.
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { preview } from 'vite';

export const UI_DIR = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const TEST_DIR = path.join(UI_DIR, 'test');
const DIST = path.join(UI_DIR, 'dist');

export function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

export function loadFixture(name) {
  if (!/^[a-z0-9-]+$/.test(name)) throw new Error(`bad fixture name ${name}`);
  return JSON.parse(fs.readFileSync(path.join(TEST_DIR, 'fixtures', `${name}.json`), 'utf8'));
}

// The MockShell's source with its fixture in front, as one classic script.
export function mockShellScript(fixture) {
  const source = fs.readFileSync(path.join(TEST_DIR, 'mock-shell.js'), 'utf8');
  return `window.__mockShellFixture = ${JSON.stringify(fixture)};\n${source}`;
}

// Pages the specs open in an engine as a tab would: test/pages/NAME.html.
const PAGES = path.join(TEST_DIR, 'pages');

// The chrome document's policy as the shell serves it (its configuration header).
export function chromePolicy() {
  const header = fs.readFileSync(path.join(UI_DIR, '../src/ui_assets/include/ui_assets/config.h'), 'utf8');
  const body = /kContentSecurityPolicy\s*=\s*((?:\s*"[^"]*")+)\s*;/.exec(header);
  if (!body) throw new Error('the chrome policy is missing from config.h');
  return [...body[1].matchAll(/"([^"]*)"/g)].map((m) => m[1]).join('');
}

function mockInjection() {
  return {
    name: 'ombrix-mock-shell',
    configurePreviewServer(server) {
      server.middlewares.use((req, res, next) => {
        const url = new URL(req.url, 'http://127.0.0.1');
        const fixture = url.searchParams.get('fixture');
        const page = /^\/__pages\/([a-z0-9-]+\.html)$/.exec(url.pathname);
        if (page) {
          res.setHeader('Content-Type', 'text/html; charset=utf-8');
          res.end(fs.readFileSync(path.join(PAGES, page[1])));
          return;
        }
        // "csp=chrome": the chrome's document under the policy the shell sends with it.
        if ((url.pathname === '/' || url.pathname === '/index.html') && url.searchParams.get('csp') === 'chrome')
          res.setHeader('Content-Security-Policy', chromePolicy());
        if (url.pathname === '/__mock-shell.js' && fixture) {
          res.setHeader('Content-Type', 'text/javascript');
          res.end(mockShellScript(loadFixture(fixture)));
          return;
        }
        if ((url.pathname === '/' || url.pathname === '/index.html') && (fixture || url.searchParams.has('csp'))) {
          if (!fixture) {
            res.setHeader('Content-Type', 'text/html');
            res.end(fs.readFileSync(path.join(DIST, 'index.html'), 'utf8'));
            return;
          }
          const html = fs.readFileSync(path.join(DIST, 'index.html'), 'utf8');
          const tag = `<script src="/__mock-shell.js?fixture=${encodeURIComponent(fixture)}"></script>`;
          res.setHeader('Content-Type', 'text/html');
          res.end(html.replace('<head>', `<head>${tag}`));
          return;
        }
        next();
      });
    },
  };
}

export async function startPreview() {
  if (!fs.existsSync(path.join(DIST, 'index.html'))) throw new Error('dist/ is missing: build the chrome first (npm run build)');
  const port = await freePort();
  const server = await preview({
    root: UI_DIR,
    configFile: path.join(UI_DIR, 'vite.config.js'),
    logLevel: 'warn',
    plugins: [mockInjection()],
    preview: { host: '127.0.0.1', port, strictPort: true, open: false },
  });
  return {
    url: `http://127.0.0.1:${port}/`,
    close: () => new Promise((resolve) => server.httpServer.close(() => resolve())),
  };
}
