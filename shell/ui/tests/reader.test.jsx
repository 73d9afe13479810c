// @vitest-environment-options {"settings":{"handleDisabledFileLoadingAsSuccess":true}}
// happy-dom would otherwise report the payloads' style sheets it declines to load.
import fs from 'node:fs';
import path from 'node:path';
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { MotionGlobalConfig } from 'motion/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeShell } from './fake-shell.js';
import { LINK_REL, sanitizeReaderHtml } from '../src/components/reader/reader-html.js';
import {
  READER_FONT_KEY,
  READER_WIDE_KEY,
  charsPerLine,
  fallbackCharWidth,
  readerLayout,
  readerLineHeight,
  readerLineWidth,
  storedReaderFont,
} from '../src/components/reader/reader-typography.js';
import ReaderView from '../src/components/reader/ReaderView.jsx';
import { createReaderStore, readerStore } from '../src/state/reader-store.js';
import { createUiStore } from '../src/state/ui-store.js';
import { createBrowserStore } from '../src/state/browserStore/index.js';

globalThis.IS_REACT_ACT_ENVIRONMENT = true;
MotionGlobalConfig.skipAnimations = true;

// happy-dom's parser is not inert and starts loading frames while it parses,
// so the frame payloads run in the browser specs only (real engines).
const { payloads: allPayloads } = JSON.parse(fs.readFileSync(path.resolve(__dirname, '../test/pages/reader-xss.json'), 'utf8'));
const payloads = allPayloads.filter((p) => !p.includes('<iframe'));

// Every way a cleaned fragment could still run script or leave the reader.
export function scriptableNodes(root) {
  const bad = [];
  const banned = /^(script|style|iframe|frame|object|embed|svg|math|base|link|meta|form|input|button|template|noscript|source|picture)$/i;
  for (const el of root.querySelectorAll('*')) {
    if (banned.test(el.nodeName)) bad.push(`<${el.nodeName.toLowerCase()}>`);
    for (const a of el.attributes) {
      const name = a.name.toLowerCase();
      if (name.startsWith('on') || name === 'style' || name === 'srcset' || name === 'srcdoc' || name.includes(':'))
        bad.push(`${el.nodeName.toLowerCase()}[${name}]`);
      if (name === 'href' && !/^https?:/i.test(a.value)) bad.push(`href=${a.value}`);
      if (name === 'src' && !(/^https?:/i.test(a.value) || /^data:image\//i.test(a.value))) bad.push(`src=${a.value}`);
      if (name === 'src' && el.nodeName.toLowerCase() !== 'img') bad.push(`${el.nodeName.toLowerCase()}[src]`);
    }
    if (el.nodeName.toLowerCase() === 'a' && el.getAttribute('rel') !== LINK_REL) bad.push('a without rel');
  }
  return bad;
}

describe('sanitizeReaderHtml', () => {
  it('leaves nothing that can run script in any payload of the fixture', () => {
    for (const p of payloads) {
      const out = sanitizeReaderHtml(p);
      const box = document.createElement('div');
      box.innerHTML = out;
      expect([p, scriptableNodes(box)]).toEqual([p, []]);
    }
  });

  it('keeps plain article markup, forcing links to open apart', () => {
    const out = sanitizeReaderHtml(
      '<h2>Head</h2><p>Text <a href="https://a.test/x" target="_self">link</a> <em>em</em></p>' +
        '<figure><img src="https://img.test/p.png" alt="pic"><figcaption>cap</figcaption></figure>' +
        '<blockquote>q</blockquote><pre><code>x &lt; y</code></pre><ul><li>one</li></ul>' +
        '<img src="data:image/png;base64,iVBORw0KGgo=" alt="inline">',
    );
    const box = document.createElement('div');
    box.innerHTML = out;
    expect(box.querySelector('a').getAttribute('href')).toBe('https://a.test/x');
    expect(box.querySelector('a').getAttribute('target')).toBe('_blank');
    expect(box.querySelector('a').getAttribute('rel')).toBe('noopener noreferrer');
    expect([...box.querySelectorAll('img')].map((i) => i.getAttribute('src'))).toEqual([
      'https://img.test/p.png',
      'data:image/png;base64,iVBORw0KGgo=',
    ]);
    expect(box.querySelector('figcaption').textContent).toBe('cap');
    expect(box.querySelector('code').textContent).toBe('x < y');
    expect(box.querySelector('li').textContent).toBe('one');
    expect(sanitizeReaderHtml(null)).toBe('');
  });
});

describe('reader typography', () => {
  const fixed = (w) => () => w;
  it('derives line height from characters per line', () => {
    expect([40, 55, 66, 82, 95, 120].map(readerLineHeight)).toEqual([1.45, 1.45, 1.53, 1.65, 1.75, 1.75]);
  });

  it('bounds the column by 320 px, 980 px and the window, with the window bound at least 320 px', () => {
    expect(readerLineWidth(17, 'serif', 66, 1200 - 64, fixed(8))).toBe(528);
    expect(readerLineWidth(17, 'serif', 82, 3000, fixed(20))).toBe(980);
    expect(readerLineWidth(14, 'serif', 66, 300 - 64, fixed(8))).toBe(320);
    expect(readerLineWidth(17, 'serif', 66, 400 - 64, fixed(8))).toBe(336);
    expect(charsPerLine(528, 17, 'serif', fixed(8))).toBe(66);
    expect(charsPerLine(528, 17, 'serif', fixed(0))).toBe(0);
    expect(readerLayout(17, true, 1200, fixed(8))).toEqual({ width: 656, chars: 82, lineHeight: 1.65 });
  });

  it('falls back to half the px size without a canvas', () => {
    expect(fallbackCharWidth('17px Georgia')).toBe(8.5);
    expect(fallbackCharWidth('12.5px serif')).toBe(6.25);
    expect(fallbackCharWidth('serif')).toBe(8);
  });

  it('reads a stored size only from 14 to 24', () => {
    for (const [stored, size] of [['30', 17], ['abc', 17], ['', 17], ['14', 14], ['24', 24], ['19.5', 19.5]]) {
      localStorage.setItem(READER_FONT_KEY, stored);
      expect(storedReaderFont()).toBe(size);
    }
    localStorage.removeItem(READER_FONT_KEY);
    expect(storedReaderFont()).toBe(17);
  });
});

describe('the reader store', () => {
  afterEach(() => delete window.webkit);

  const stores = (tab) => {
    const browser = createBrowserStore();
    browser.setState({ tabs: tab ? { [tab.id]: tab } : {}, activeTabId: tab?.id ?? null });
    return { browser, ui: createUiStore() };
  };

  it('opens only for a web page in the shell, holding one overlay until closed', async () => {
    installFakeShell();
    const internal = stores({ id: 't1', url: 'ombrix://newtab', hasWebview: false });
    const r1 = createReaderStore({ ...internal, extract: async () => ({ ok: true }) });
    await r1.getState().toggle();
    expect(r1.getState().open).toBe(false);

    const web = stores({ id: 't2', url: 'https://a.test/story', hasWebview: true });
    let finish;
    const r2 = createReaderStore({ ...web, extract: () => new Promise((r) => (finish = r)) });
    const opening = r2.getState().toggle();
    expect(r2.getState()).toMatchObject({ open: true, loading: true, article: null, sourceUrl: 'https://a.test/story' });
    expect(web.ui.getState().overlayCount).toBe(1);
    finish({ title: 'T', byline: '', html: '', wordCount: 100, ok: true });
    await opening;
    expect(r2.getState()).toMatchObject({ loading: false, article: { title: 'T' } });
    await r2.getState().toggle();
    expect(r2.getState()).toMatchObject({ open: false, article: null, sourceUrl: null });
    expect(web.ui.getState().overlayCount).toBe(0);
    r2.getState().close();
    expect(web.ui.getState().overlayCount).toBe(0);
  });

  it('stores the neutral article when extraction fails, and nothing outside the shell', async () => {
    const web = stores({ id: 't2', url: 'https://a.test/', hasWebview: true });
    const outside = createReaderStore({ ...web, extract: async () => ({ ok: true }) });
    await outside.getState().toggle();
    expect(outside.getState().open).toBe(false);
    installFakeShell();
    const r = createReaderStore({ ...web, extract: async () => Promise.reject(new Error('gone')) });
    await r.getState().toggle();
    expect(r.getState().article).toEqual({ title: '', byline: '', html: '', wordCount: 0, ok: false });
  });
});

describe('ReaderView', () => {
  let root;
  let container;
  beforeEach(() => {
    container = document.createElement('div');
    document.body.appendChild(container);
    root = createRoot(container);
  });
  afterEach(async () => {
    await act(async () => root.unmount());
    container.remove();
    readerStore.setState({ open: false, loading: false, article: null, sourceUrl: null });
    localStorage.clear();
  });
  const $ = (role) => container.querySelector(`[data-role="${role}"]`);
  const article = {
    title: 'Keepers',
    byline: 'Ada',
    html: '<p onclick="x()">Text <a href="javascript:alert(1)">bad</a> <a href="https://ok.test/">ok</a></p><script>x()</script><p style="background:url(https://t.test/)">s</p><img src="https://img.test/a.png">',
    wordCount: 120,
    ok: true,
  };

  it('shows the cleaned article and keeps size and width in local storage', async () => {
    localStorage.setItem(READER_FONT_KEY, '23');
    await act(async () => root.render(<ReaderView />));
    expect($('reader-view')).toBeNull();
    await act(async () => readerStore.setState({ open: true, loading: false, article, sourceUrl: 'https://news.test/a' }));
    expect($('reader-source').textContent).toBe('Reader · news.test');
    expect($('reader-title').textContent).toBe('Keepers');
    expect($('reader-byline').textContent).toBe('Ada · 120 words');
    const body = $('reader-body');
    expect(body.querySelector('script, [onclick], [style]')).toBeNull();
    expect([...body.querySelectorAll('a')].map((a) => a.getAttribute('href'))).toEqual([null, 'https://ok.test/']);
    expect(body.querySelector('img').getAttribute('src')).toBe('https://img.test/a.png');
    expect(body.style.fontSize).toBe('23px');

    await act(async () => $('reader-larger').click());
    expect(body.style.fontSize).toBe('24px');
    expect($('reader-larger').disabled).toBe(true);
    expect(localStorage.getItem(READER_FONT_KEY)).toBe('24');
    expect($('reader-width').textContent).toBe('Wide');
    expect($('reader-width').title).toMatch(/^Longer lines \(now ~\d+ characters\)$/);
    await act(async () => $('reader-width').click());
    expect($('reader-width').textContent).toBe('Narrow');
    expect($('reader-width').title).toMatch(/^Shorter lines \(now ~\d+ characters\)$/);
    expect(localStorage.getItem(READER_WIDE_KEY)).toBe('true');
  });

  it('says when the page is not an article', async () => {
    await act(async () => root.render(<ReaderView />));
    await act(async () =>
      readerStore.setState({ open: true, loading: false, article: { ...article, ok: false }, sourceUrl: null }),
    );
    expect($('reader-not-article').textContent).toBe(
      'This page does not look like an article. Reader mode works best on posts and stories.',
    );
    expect($('reader-source').textContent).toBe('Reader');
    expect($('reader-article')).toBeNull();
  });
});
