import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell } from './fake-shell.js';
import { bookmarkSections, renamedTitle } from '../src/lib/bookmarks-view.js';
import { downloadFileName, downloadStartLabel, downloadState, downloadSubline } from '../src/lib/downloads-view.js';
import { createDownloadsStore, entryFromRecord } from '../src/state/downloads-store.js';

afterEach(() => {
  delete window.webkit;
  vi.useRealTimers();
});

const bm = (id, url, parentId = null, title = id) => ({ id, parentId, idx: 0, url, title, favicon: null, createdAt: 1 });
const ids = (list) => list.map((b) => b.id);

describe('the bookmarks page sections', () => {
  const items = [
    bm('work', null, null, 'Work'),
    bm('deep', null, 'work', 'Deep'),
    bm('a', 'https://alpha.example/', null, 'Alpha'),
    bm('b', 'https://beta.example/', 'work', 'Beta docs'),
    bm('c', 'https://gamma.example/docs', 'deep', 'Gamma'),
    bm('orphan', 'https://orphan.example/', 'gone', 'Orphan'),
    bm('under-bookmark', 'https://u.example/', 'a', 'Under'),
  ];

  it('lists top-level bookmarks (parent none, missing or not a folder), then every folder at any depth', () => {
    const s = bookmarkSections(items, '');
    expect(ids(s.topLevel)).toEqual(['a', 'orphan', 'under-bookmark']);
    expect(s.folders.map((f) => [f.folder.id, ids(f.bookmarks)])).toEqual([
      ['work', ['b']],
      ['deep', ['c']],
    ]);
  });

  it('filters bookmarks by title or address in any case, never folders', () => {
    const s = bookmarkSections(items, 'DOCS');
    expect(ids(s.topLevel)).toEqual([]);
    expect(s.folders.map((f) => [f.folder.id, ids(f.bookmarks)])).toEqual([
      ['work', ['b']],
      ['deep', ['c']],
    ]);
    const none = bookmarkSections(items, 'nothing matches');
    expect([none.topLevel.length, none.folders.map((f) => f.bookmarks.length)]).toEqual([0, [0, 0]]);
  });

  it('keeps the old title when the new one is blank', () => {
    expect([renamedTitle('   ', 'Old'), renamedTitle('  New  ', 'Old')]).toEqual(['Old', 'New']);
  });
});

describe('the downloads page rows', () => {
  it.each([
    ['/home/u/Downloads/report.pdf', 'report.pdf'],
    ['C:\\Users\\u\\Downloads\\setup.exe', 'setup.exe'],
    ['/mixed/dir\\file.txt', 'file.txt'],
    ['plain', 'plain'],
    ['/ends/with/', ''],
  ])('%s is shown as %j', (path, name) => expect(downloadFileName(path)).toBe(name));

  it('shows the time for a start today and the month and day otherwise', () => {
    const now = new Date(2026, 0, 5, 0, 30).getTime();
    expect(downloadStartLabel(new Date(2026, 0, 5, 0, 5).getTime(), now, 'en-GB')).toBe('00:05');
    expect(downloadStartLabel(new Date(2026, 0, 4, 23, 59).getTime(), now, 'en-US')).toBe('Jan 4');
  });

  it.each([
    [{ inProgress: true, success: null }, 'progress', 'dl.example · downloading...'],
    [{ inProgress: false, success: true }, 'done', 'dl.example'],
    [{ inProgress: false, success: false }, 'failed', 'dl.example · failed'],
    [{ inProgress: false, success: null }, 'failed', 'dl.example · failed'],
  ])('%j is %s', (fields, state, sub) => {
    const entry = { url: 'https://dl.example/f', ...fields };
    expect([downloadState(entry), downloadSubline(entry)]).toEqual([state, sub]);
  });
});

describe('the downloads store', () => {
  it('pairs finish events of one address with its downloads in the order they started', () => {
    const calls = installFakeShell({});
    const store = createDownloadsStore();
    store.getState().handleRequested('https://x/f', '/d/f');
    store.getState().handleRequested('https://x/f', '/d/f (1)');
    store.getState().handleFinished('https://other/', '/d/o', true);
    expect(store.getState().activeCount).toBe(2);
    store.getState().handleFinished('https://x/f', null, true);
    store.getState().handleFinished('https://x/f', '/d/f (1).part', false);
    const [second, first] = store.getState().entries;
    expect([first.path, first.success, first.inProgress]).toEqual(['/d/f', true, false]);
    expect([second.path, second.success, second.inProgress]).toEqual(['/d/f (1).part', false, false]);
    expect(store.getState().activeCount).toBe(0);
    const finished = calls.filter((c) => c.cmd === 'download_finished').map((c) => c.args);
    expect(finished).toEqual([
      { id: first.id, path: null, success: true },
      { id: second.id, path: '/d/f (1).part', success: false },
    ]);
    expect(first.id).toMatch(/^dl-/);
  });

  it('loads stored records, a 7-hour-old unfinished one not in progress, and clears the finished', async () => {
    const now = Date.now();
    const rec = (id, startedAt, finishedAt) => ({ id, url: 'https://x/', path: `/d/${id}`, startedAt, finishedAt, success: finishedAt ? true : null });
    const calls = installFakeShell({ downloads_list: [rec('fresh', now - 60_000, null), rec('stale', now - 7 * 3_600_000, null), rec('done', now - 1000, now)] });
    const store = createDownloadsStore();
    await store.getState().load();
    expect(store.getState().entries.map((e) => [e.id, e.inProgress])).toEqual([
      ['fresh', true],
      ['stale', false],
      ['done', false],
    ]);
    expect(calls.find((c) => c.cmd === 'downloads_list').args).toEqual({ limit: 200 });
    await store.getState().clearFinished();
    expect(store.getState().entries.map((e) => e.id)).toEqual(['fresh']);
    expect(entryFromRecord(rec('x', 0, null), 21_600_000).inProgress).toBe(false);
  });
});
