// The page tools in a real engine, on loopback pages the preview server
// serves: the reader's article choice and the page text, find in page with
// literal queries, wrap-around and case; then the find bar and the reader
// view of the built chrome, whose scripts the MockShell runs in such a page.
// The reader is also shown hostile markup and, under the chrome's own
// policy, an inline script planted in it stays silent.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, it } from 'node:test';
import { ENGINE, useEngine } from './harness.js';
import { TEST_DIR } from './server.js';
import { bootDone, hoverAndClick } from './page-steps.js';
import { findScript, pageTextScript, readerScript } from '../../src/lib/pageTools/index.js';
import { readerLineHeight } from '../../src/components/reader/reader-typography.js';
import { FIND_STRIP_HEIGHT } from '../../src/components/find/find-bar.js';

let d;
const skipUnlessEngine = useEngine((driver) => {
  d = driver;
});

const { payloads } = JSON.parse(fs.readFileSync(path.join(TEST_DIR, 'pages/reader-xss.json'), 'utf8'));
const run = (js) => d.evaluate((text) => (0, eval)(text), js);
const find = (op, query, caseSensitive, delta) => run(findScript(op, query, caseSensitive, delta));

// Opens one web tab in the chrome (the MockShell's tab page behind it).
async function openWebTab(fixture, options) {
  await d.open(fixture, options);
  await d.waitFor(bootDone);
  await d.evaluate(() => window.__mockShell.dispatch('open-url', 'https://story.test/lighthouse'));
  await d.waitFor(() => window.__mockShell.callsOf('create_tab').length === 1);
  await d.waitFor(() => document.querySelector('[data-role="reader"]')?.disabled === false);
}

// Everything in the reader's article that could run script or leave it.
function unsafeInReader() {
  const body = document.querySelector('[data-role="reader-body"]');
  if (!body) return ['no reader body'];
  const bad = [];
  const banned = /^(script|style|iframe|frame|object|embed|svg|math|base|link|meta|form|input|button|template|noscript|source|picture)$/i;
  for (const el of body.querySelectorAll('*')) {
    if (banned.test(el.localName) || el.namespaceURI !== 'http://www.w3.org/1999/xhtml') bad.push(el.localName);
    for (const a of el.attributes) {
      const n = a.name.toLowerCase();
      if (n.startsWith('on') || ['style', 'srcset', 'srcdoc', 'action', 'formaction'].includes(n) || n.includes(':')) bad.push(`${el.localName}[${n}]`);
      if (n === 'href' && !['http:', 'https:'].includes(new URL(a.value, 'ombrix-app://chrome/').protocol)) bad.push(`href ${a.value}`);
      if (n === 'src' && (el.localName !== 'img' || !/^(https?:|data:image\/)/i.test(a.value))) bad.push(`src ${a.value}`);
    }
    if (el.localName === 'a' && el.getAttribute('rel') !== 'noopener noreferrer') bad.push('a without rel');
  }
  return bad;
}

describe(`page tools in ${ENGINE}`, () => {
  it('picks the article over the sidebar and comments, and reads the page text without script, style or hidden nodes', async (t) => {
    if (skipUnlessEngine(t)) return;
    await d.visit('/__pages/article.html');
    const article = JSON.parse(await run(readerScript()));
    assert.equal(article.title, 'The Lighthouse Keepers');
    assert.equal(article.byline, 'By Ada Example');
    assert.equal(article.ok, true);
    assert.ok(article.wordCount > 150 && article.wordCount < 260, `word count ${article.wordCount}`);
    assert.match(article.html, /logbooks were sent to the county archive/);
    for (const absent of ['Sidebar link', 'Comment one', '<script', '<style', 'Footer text'])
      assert.ok(!article.html.includes(absent), `article html holds ${absent}`);
    const origin = await d.evaluate(() => location.origin);
    assert.match(article.html, new RegExp(`<img src="${origin}/img/light.png"`));
    assert.match(article.html, new RegExp(`<a href="${origin}/notes" target="_blank">`));

    const text = await run(pageTextScript());
    assert.match(text, /The Lighthouse Keepers By Ada Example The lighthouse stood/);
    assert.match(text, /Sidebar link one/);
    for (const absent of ['__pageScriptRan', '__articleScriptRan', 'Secret hidden', 'Invisible words', 'color', 'Document title'])
      assert.ok(!text.includes(absent), `page text holds ${absent}`);
    assert.ok(!/\s{2}/.test(text), 'white space is collapsed');
  });

  it('finds literal text with wrap-around and case rules, and counts again after the page changed', async (t) => {
    if (skipUnlessEngine(t)) return;
    await d.visit('/__pages/find.html');
    const before = await d.evaluate(() => document.body.innerHTML);
    assert.deepEqual(await find('search', 'x', false, 0), { count: 0, index: 0 }, 'no state before install');
    assert.equal(await find('install'), true);
    assert.equal(await find('install'), true);
    assert.deepEqual(await find('search', 'a.b', false, 0), { count: 1, index: 1 });
    assert.deepEqual(await d.evaluate(() => [...document.querySelectorAll('ombrix-mark')].map((m) => m.textContent)), ['a.b']);
    assert.deepEqual(await find('search', '(', false, 0), { count: 3, index: 1 });
    assert.deepEqual(await find('move', '', false, 1), { count: 3, index: 2 });
    assert.deepEqual(await find('move', '', false, 1), { count: 3, index: 3 });
    assert.deepEqual(await find('move', '', false, 1), { count: 3, index: 1 }, 'next after the last wraps to the first');
    assert.deepEqual(await find('move', '', false, -1), { count: 3, index: 3 }, 'prev on the first wraps to the last');
    // Hidden, invisible and script text is never marked; every node with a match is.
    assert.deepEqual(await find('search', 'apple', false, 0), { count: 5, index: 1 });
    assert.deepEqual(await find('search', 'apple', true, 0), { count: 3, index: 1 });
    assert.deepEqual(await find('search', 'APPLE', true, 0), { count: 1, index: 1 });
    const current = await d.evaluate(() => [...document.querySelectorAll('ombrix-mark')].map((m) => getComputedStyle(m).backgroundColor));
    assert.deepEqual(current, ['rgb(255, 152, 0)']);
    await d.evaluate(() => document.body.insertAdjacentHTML('beforeend', '<p id="late">an apple arrives late</p>'));
    assert.deepEqual(await find('search', 'apple', true, 0), { count: 4, index: 1 });
    assert.deepEqual(await find('search', '', false, 0), { count: 0, index: 0 });
    await d.evaluate(() => document.getElementById('late').remove());
    await find('search', 'keeper', false, 0);
    assert.equal(await find('clear'), null);
    assert.equal(await d.evaluate(() => document.querySelectorAll('ombrix-mark').length), 0);
    assert.equal(await d.evaluate(() => document.body.innerHTML), before, 'the page reads the same after clear');
    // A page that replaced the find state only confuses its own find.
    await d.evaluate(() => {
      window.__ombrixFind = { marks: 'nonsense', index: 'x' };
    });
    assert.deepEqual(await find('move', '', false, 1), { count: 0, index: 0 });
  });

  it('opens the find bar with Ctrl+F over a web tab and steps through the real matches', async (t) => {
    if (skipUnlessEngine(t)) return;
    await openWebTab('page-tools');
    const lastRect = () => window.__mockShell.callsOf('layout_webviews').pop()?.layouts[0]?.rect ?? null;
    const page = await d.waitFor(lastRect);
    await d.press('Control+f');
    await d.waitFor(() => document.activeElement?.dataset.role === 'find-input');
    // The web view makes room for the bar's strip: a native view would cover it.
    const below = await d.waitFor((top) => {
      const r = window.__mockShell.callsOf('layout_webviews').pop()?.layouts[0]?.rect;
      return r && r.y > top ? r : null;
    }, page.y);
    assert.equal(below.y - page.y, FIND_STRIP_HEIGHT);
    assert.equal(page.height - below.height, FIND_STRIP_HEIGHT);
    const bar = await d.evaluate(() => document.querySelector('[data-role="find-bar"]').getBoundingClientRect().bottom);
    assert.ok(bar <= below.y, `the bar ends at ${bar}, the page starts at ${below.y}`);
    await d.type('keeper');
    await d.waitFor(() => document.querySelector('[data-role="find-count"]').textContent === '1/3');
    const marks = () => document.querySelector('[data-role="mock-tab-page"]').contentDocument.querySelectorAll('ombrix-mark').length;
    assert.equal(await d.evaluate(marks), 3);
    await d.type('\n');
    await d.waitFor(() => document.querySelector('[data-role="find-count"]').textContent === '2/3');
    await d.type('\n');
    await d.type('\n');
    await d.waitFor(() => document.querySelector('[data-role="find-count"]').textContent === '1/3');
    await hoverAndClick(d, '[data-role="find-bar"]', '[data-role="find-prev"]');
    await d.waitFor(() => document.querySelector('[data-role="find-count"]').textContent === '3/3');
    await d.evaluate(() => document.querySelector('[data-role="find-input"]').select());
    await d.type('zebra');
    await d.waitFor(() => document.querySelector('[data-role="find-count"]').textContent === '0/0');
    await d.press('Escape');
    await d.waitFor(() => !document.querySelector('[data-role="find-bar"]'));
    await d.waitFor((top) => window.__mockShell.callsOf('layout_webviews').pop()?.layouts[0]?.rect.y === top, page.y);
    await d.waitFor(() => document.querySelector('[data-role="mock-tab-page"]').contentDocument.querySelectorAll('ombrix-mark').length === 0);
  });

  it('shows the article in the reader, sized by its typographic rule, and keeps the text size', async (t) => {
    if (skipUnlessEngine(t)) return;
    await openWebTab('reader-page');
    await d.evaluate(() => localStorage.removeItem('ombrix-reader-font'));
    await hoverAndClick(d, '[data-role="toolbar"]', '[data-role="reader"]');
    await d.waitFor(() => document.querySelector('[data-role="reader-title"]')?.textContent === 'The Lighthouse Keepers');
    const shown = await d.evaluate(() => {
      const body = document.querySelector('[data-role="reader-body"]');
      return {
        text: body.textContent,
        source: document.querySelector('[data-role="reader-source"]').textContent,
        byline: document.querySelector('[data-role="reader-byline"]').textContent,
        size: body.style.fontSize,
        lineHeight: Number(body.style.lineHeight),
        widthTitle: document.querySelector('[data-role="reader-width"]').title,
        overlays: window.__mockShell.callsOf('layout_webviews').pop()?.layouts.length,
      };
    });
    assert.match(shown.text, /ordinary patience of people/);
    assert.ok(!shown.text.includes('Sidebar link') && !shown.text.includes('Comment one'));
    assert.equal(shown.source, 'Reader · story.test');
    assert.match(shown.byline, /^By Ada Example · \d+ words$/);
    assert.equal(shown.size, '17px');
    const chars = Number(/now ~(\d+) characters/.exec(shown.widthTitle)[1]);
    assert.ok(chars > 40 && chars < 100, `characters per line ${chars}`);
    assert.equal(shown.lineHeight, readerLineHeight(chars));
    assert.equal(shown.overlays, 0, 'the tab web view is hidden under the reader');

    await hoverAndClick(d, '[data-role="reader-view"]', '[data-role="reader-larger"]');
    await hoverAndClick(d, '[data-role="reader-view"]', '[data-role="reader-width"]');
    await d.waitFor(() => document.querySelector('[data-role="reader-width"]').textContent === 'Narrow');
    assert.deepEqual(
      await d.evaluate(() => [localStorage.getItem('ombrix-reader-font'), localStorage.getItem('ombrix-reader-wide')]),
      ['18', 'true'],
    );
    await d.press('Escape');
    await d.waitFor(() => !document.querySelector('[data-role="reader-view"]'));
  });

  it('cleans hostile article markup, and an inline script planted in the reader never runs under the chrome policy', async (t) => {
    if (skipUnlessEngine(t)) return;
    // The probe logs when it runs: it does on a page without the policy.
    const plant = () => {
      const host = document.querySelector('[data-role="reader-body"]') ?? document.body;
      const s = document.createElement('script');
      s.textContent = "console.log('reader-probe script')";
      host.appendChild(s);
      host.insertAdjacentHTML('beforeend', '<img data-role="probe-img" src="/__missing.png" onerror="console.log(\'reader-probe handler\')">');
      return new Promise((resolve) => {
        const img = host.querySelector('[data-role="probe-img"]');
        img.addEventListener('error', () => setTimeout(() => resolve(true), 50));
      });
    };
    await d.visit('/__pages/article.html');
    await d.evaluate(plant);
    await d.waitFor(async () => true);
    const control = await d.consoleTexts();
    assert.deepEqual(control.filter((m) => m.startsWith('reader-probe')).sort(), ['reader-probe handler', 'reader-probe script']);

    await openWebTab('reader-page', { csp: true });
    // The tab's page turns hostile before the reader takes its article.
    await d.waitFor(() => !!document.querySelector('[data-role="mock-tab-page"]')?.contentDocument?.body);
    await d.evaluate(
      (list) => {
        // The page's own handlers run in the page, and a dialog would stop the
        // driver: there the payloads call a silent function, which in the
        // chrome would report itself.
        const frame = document.querySelector('[data-role="mock-tab-page"]').contentWindow;
        frame.__pageAlert = () => {};
        window.__pageAlert = () => {
          window.__xss = 'alert';
        };
        const filler = '<p>' + 'The keepers wrote in a logbook every night about the wind and the weather. '.repeat(3) + '</p>';
        document.querySelector('[data-role="mock-tab-page"]').contentDocument.body.innerHTML = `<article><h1>Hostile</h1>${list.map((p) => filler + p.replaceAll('alert(', '__pageAlert(')).join('')}</article>`;
      },
      payloads,
    );
    await hoverAndClick(d, '[data-role="toolbar"]', '[data-role="reader"]');
    await d.waitFor(() => document.querySelector('[data-role="reader-title"]')?.textContent === 'Hostile');
    assert.deepEqual(await d.evaluate(unsafeInReader), []);
    assert.ok((await d.evaluate(() => document.querySelectorAll('[data-role="reader-body"] a[href^="https://ok.test/"]').length)) === 1);
    await d.evaluate(plant);
    assert.deepEqual((await d.consoleTexts()).filter((m) => m.startsWith('reader-probe')), []);
    assert.equal(await d.evaluate(() => window.__xss ?? null), null);
  });
});
