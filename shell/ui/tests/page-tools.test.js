import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell } from './fake-shell.js';
import {
  INDEX_DELAY_MS,
  articleFromAnswer,
  extractPageText,
  findApi,
  findResultOf,
  findScript,
  indexPageTextSoon,
  pageScript,
  togglePip,
} from '../src/lib/pageTools/index.js';

afterEach(() => {
  delete window.webkit;
  vi.useRealTimers();
});

describe('page tool scripts', () => {
  it('carry their arguments as JSON literals, so a query cannot close the call', () => {
    const hostile = '"); window.__hit = 1; ("';
    expect(findScript('search', hostile, true)).toContain(`("search", ${JSON.stringify(hostile)}, true, 0, `);
    // Running the text sees the query only as a string.
    expect((0, eval)(pageScript((q) => q, hostile))).toBe(hostile);
    expect(window.__hit).toBeUndefined();
  });

  it('read page answers defensively', () => {
    expect(findResultOf({ count: 3, index: 2 })).toEqual({ count: 3, index: 2 });
    expect(findResultOf({ count: 3, index: 9 })).toEqual({ count: 3, index: 0 });
    expect(findResultOf({ count: -1, index: 1 })).toEqual({ count: 0, index: 0 });
    expect(findResultOf('nonsense')).toEqual({ count: 0, index: 0 });
    expect(articleFromAnswer('{not json')).toEqual({ title: '', byline: '', html: '', wordCount: 0, ok: false });
    expect(articleFromAnswer(JSON.stringify({ title: 7, html: '<p>x</p>', wordCount: 81, ok: true }))).toEqual({
      title: '',
      byline: '',
      html: '<p>x</p>',
      wordCount: 81,
      ok: true,
    });
    // `ok` needs more than 80 words whatever the page says.
    expect(articleFromAnswer(JSON.stringify({ wordCount: 80, ok: true })).ok).toBe(false);
  });

  it('answer neutral values when the command fails or the page answers nonsense', async () => {
    installFakeShell({ eval_in_tab_with_result: new Error('tab gone') });
    expect(await extractPageText('t1')).toBe('');
    expect(await togglePip('t1')).toBe('error');
    await expect(findApi.search('t1', 'x', false)).rejects.toThrow('tab gone');
    installFakeShell({ eval_in_tab_with_result: () => 'x'.repeat(300_000) });
    expect((await extractPageText('t1')).length).toBe(200_000);
    installFakeShell({ eval_in_tab_with_result: () => 'launched' });
    expect(await togglePip('t1')).toBe('error');
    installFakeShell({ eval_in_tab_with_result: () => 'novideo' });
    expect(await togglePip('t1')).toBe('novideo');
  });
});

describe('page-text indexing', () => {
  const setup = (text, change = null) => {
    vi.useFakeTimers();
    const calls = installFakeShell({ eval_in_tab_with_result: () => text, index_page_text: () => change });
    const tabs = { t1: { id: 't1', url: 'https://a.test/', title: '' } };
    const stored = [];
    const access = { tabOf: (id) => tabs[id], setPageChanges: (id, c) => stored.push([id, c]) };
    return { calls, tabs, stored, access };
  };
  const indexed = (calls) => calls.filter((c) => c.cmd === 'index_page_text').map((c) => c.args);

  it('indexes once 1.2 s after the last load and stores the change for the same page', async () => {
    const { calls, stored, access } = setup('w'.repeat(200), { addedWords: 3, removedWords: 1 });
    indexPageTextSoon('t1', 'https://a.test/', access);
    await vi.advanceTimersByTimeAsync(INDEX_DELAY_MS - 100);
    indexPageTextSoon('t1', 'https://a.test/', access);
    await vi.advanceTimersByTimeAsync(INDEX_DELAY_MS - 1);
    expect(indexed(calls)).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(indexed(calls)).toEqual([{ url: 'https://a.test/', title: 'https://a.test/', body: 'w'.repeat(200) }]);
    expect(stored).toEqual([['t1', { addedWords: 3, removedWords: 1 }]]);
  });

  it('skips short text, a page left meanwhile, private tabs and internal pages', async () => {
    const { calls, access } = setup('w'.repeat(199));
    indexPageTextSoon('t1', 'https://a.test/', access);
    await vi.advanceTimersByTimeAsync(INDEX_DELAY_MS);
    expect(calls.some((c) => c.cmd === 'eval_in_tab_with_result')).toBe(true);
    const long = setup('w'.repeat(500));
    long.tabs.t1.url = 'https://b.test/';
    indexPageTextSoon('t1', 'https://a.test/', long.access);
    long.tabs.t2 = { id: 't2', url: 'https://c.test/', incognito: true };
    indexPageTextSoon('t2', 'https://c.test/', long.access);
    long.tabs.t3 = { id: 't3', url: 'ombrix://history' };
    indexPageTextSoon('t3', 'ombrix://history', long.access);
    await vi.advanceTimersByTimeAsync(INDEX_DELAY_MS);
    expect(indexed(calls)).toEqual([]);
    expect(indexed(long.calls)).toEqual([]);
  });
});
