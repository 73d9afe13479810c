import { afterEach, describe, expect, it } from 'vitest';
import { installFakeShell } from './fake-shell.js';
import { createBookmarksStore } from '../src/state/bookmarks-store.js';

afterEach(() => {
  delete window.webkit;
});

const row = (id, parentId, idx, url, title) => ({ id, parentId, idx, url, title, favicon: null, createdAt: 1 });

describe('the bookmarks store', () => {
  it('loads the tree, indexes URLs (a later item wins) and adds at the end of the siblings', async () => {
    const calls = installFakeShell({
      bookmarks_all: [row('f', null, 0, null, 'Folder'), row('a', 'f', 0, 'https://a/', 'A'), row('b', null, 1, 'https://a/', 'A again')],
    });
    const store = createBookmarksStore();
    await store.getState().load();
    expect(store.getState().loaded).toBe(true);
    expect(store.getState().byUrl).toEqual({ 'https://a/': 'b' });
    const id = await store.getState().addBookmark('https://c/', '', 'https://c/i.png', 'f');
    const put = calls.find((c) => c.cmd === 'bookmark_put').args;
    expect(put).toEqual({ id, parentId: 'f', idx: 1, url: 'https://c/', title: 'https://c/', favicon: 'https://c/i.png' });
    expect(store.getState().isBookmarked('https://c/')).toBe(true);
  });

  it('removes an item with its direct children and renames in place', async () => {
    const calls = installFakeShell({
      bookmarks_all: [row('f', null, 0, null, 'F'), row('g', 'f', 0, null, 'G'), row('x', 'g', 0, 'https://x/', 'X'), row('y', null, 1, 'https://y/', 'Y')],
    });
    const store = createBookmarksStore();
    await store.getState().load();
    await store.getState().removeBookmark('f');
    expect(store.getState().items.map((b) => b.id)).toEqual(['x', 'y']);
    await store.getState().removeByUrl('https://nowhere/');
    await store.getState().removeByUrl('https://y/');
    expect(calls.filter((c) => c.cmd === 'bookmark_delete').map((c) => c.args.id)).toEqual(['f', 'y']);
    await store.getState().rename('x', 'Renamed');
    expect(calls.filter((c) => c.cmd === 'bookmark_put').pop().args).toMatchObject({ id: 'x', parentId: 'g', title: 'Renamed' });
  });

  it('keeps the tree in memory outside the shell and lets a failed load propagate', async () => {
    const outside = createBookmarksStore();
    await outside.getState().load();
    await outside.getState().addBookmark('https://m/', 'M');
    expect(outside.getState()).toMatchObject({ loaded: true, byUrl: { 'https://m/': expect.stringMatching(/^bm-/) } });
    installFakeShell({ bookmarks_all: new Error('store closed') });
    const failing = createBookmarksStore();
    await expect(failing.getState().load()).rejects.toThrow('store closed');
    expect(failing.getState().loaded).toBe(false);
  });
});
