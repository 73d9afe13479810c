import { describe, expect, it } from 'vitest';
import { paletteActions, searchPalette } from '../src/components/overlays/palette-entries.js';

const log = [];
function stores({ tabs = 7, active = 't0', dark = false, vertical = false, developerMode = false } = {}) {
  const state = { tabs: {}, tabOrder: [], activeTabId: active };
  for (let i = 0; i < tabs; i += 1) {
    const id = `t${i}`;
    state.tabs[id] = { id, title: `Tab page ${i}`, url: `https://site${i}.test/${i}` };
    state.tabOrder.push(id);
  }
  state.openTab = (o) => log.push(['openTab', o]);
  state.activateTab = (id) => log.push(['activateTab', id]);
  state.createGroup = (ids) => log.push(['createGroup', ids]);
  const ui = { isDark: dark, verticalTabs: vertical, bookmarksSidebarOpen: false, setVerticalTabs: () => {}, toggleBookmarksSidebar: () => {}, setThemeMode: () => {}, setSettingsOpen: () => {} };
  return { browser: state, ui, settings: { developerMode }, reader: null };
}
const BOOKMARKS = [
  { id: 'f', title: 'Folder' },
  { id: 'b1', title: 'Docs', url: 'https://docs.test/a' },
  { id: 'b2', title: 'Tab tricks', url: 'https://site1.test/tricks' },
  { id: 'b3', title: 'News', url: 'https://news.test/' },
  { id: 'b4', title: 'Mail', url: 'https://mail.test/' },
];

function fakeStorage({ rewind = [], history = [], fail = '' } = {}) {
  const asked = [];
  const answer = (name, hits) => (q, n) => {
    asked.push([name, q, n]);
    return fail === name ? Promise.reject(new Error('down')) : Promise.resolve(hits);
  };
  return { asked, rewindSearch: answer('rewind', rewind), historySearch: answer('history', history) };
}

describe('searchPalette', () => {
  it('lists up to five other tabs, every action and page, and three bookmarks for an empty query, without a store search', async () => {
    const storage = fakeStorage();
    const list = await searchPalette('', { stores: stores(), bookmarks: BOOKMARKS, desktop: true, storage });
    const tabs = list.filter((e) => e.section === 'Open tabs');
    expect(tabs.map((e) => e.id)).toEqual(['tab-t1', 'tab-t2', 'tab-t3', 'tab-t4', 'tab-t5']);
    expect(tabs[0]).toMatchObject({ title: 'Tab page 1', subtitle: 'site1.test' });
    expect(list.filter((e) => e.section === 'Bookmarks').map((e) => e.id)).toEqual(['bm-b1', 'bm-b2', 'bm-b3']);
    expect(list.filter((e) => e.section === 'Actions' || e.section === 'Pages')).toHaveLength(paletteActions(stores()).length);
    expect(list.map((e) => e.id)).not.toContain('engine');
    expect(storage.asked).toEqual([]);
  });

  it('matches case-insensitively and hands the trimmed lower-case needle to the stores', async () => {
    const storage = fakeStorage();
    const list = await searchPalette('  TAB ', { stores: stores(), bookmarks: BOOKMARKS, desktop: true, storage });
    expect(list.filter((e) => e.section === 'Actions').map((e) => e.title)).toEqual([
      'New tab',
      'New private tab',
      'New tab group',
      'Switch to vertical tabs',
    ]);
    expect(list.map((e) => e.id)).not.toContain('tab-t0');
    expect(storage.asked).toEqual([
      ['rewind', 'tab', 4],
      ['history', 'tab', 4],
    ]);
  });

  it('leaves out store hits on hosts already shown, keeps two history hits of one host, and cuts snippets', async () => {
    const storage = fakeStorage({
      rewind: [
        { url: 'https://site1.test/read', title: 'Read on a tab host', snippet: 'x' },
        { url: 'https://blog.test/p', title: '', snippet: '  many\n\n spaces   here ' + 'y'.repeat(100) },
      ],
      history: [
        { url: 'https://blog.test/other', title: 'Same host as the reading hit' },
        { url: 'https://docs.test/z', title: 'Bookmarked host' },
        { url: 'https://wiki.test/1', title: 'W1' },
        { url: 'https://wiki.test/2', title: 'W2' },
      ],
    });
    const list = await searchPalette('t', { stores: stores(), bookmarks: BOOKMARKS, desktop: true, storage });
    const reading = list.filter((e) => e.section === 'Your reading');
    expect(reading.map((e) => e.id)).toEqual(['rw-https://blog.test/p']);
    expect(reading[0].title).toBe('https://blog.test/p');
    expect(reading[0].subtitle).toBe(`many spaces here ${'y'.repeat(63)}`);
    expect(list.filter((e) => e.section === 'History').map((e) => e.title)).toEqual(['W1', 'W2']);
  });

  it('drops a failed section only, skips the stores outside the shell, and stops when a newer search took over', async () => {
    const failing = fakeStorage({ fail: 'rewind', history: [{ url: 'https://h.test/', title: 'H' }] });
    const list = await searchPalette('h', { stores: stores(), desktop: true, storage: failing });
    expect(list.filter((e) => e.section === 'History').map((e) => e.title)).toEqual(['H']);
    const outside = fakeStorage();
    await searchPalette('h', { stores: stores(), desktop: false, storage: outside });
    expect(outside.asked).toEqual([]);
    let latest = true;
    const slow = fakeStorage({ history: [{ url: 'https://h.test/', title: 'H' }] });
    const pending = searchPalette('h', { stores: stores(), desktop: true, storage: slow, isLatest: () => latest });
    latest = false;
    expect(await pending).toBe(null);
    expect(slow.asked).toHaveLength(1);
  });

  it('titles state-dependent actions from the state and lists the engine page only in developer mode', () => {
    const titles = (o) => paletteActions(stores(o)).map((e) => e.title);
    expect(titles({ dark: true, vertical: true })).toEqual(expect.arrayContaining(['Switch to light mode', 'Switch to horizontal tabs']));
    expect(titles({ developerMode: true })).toContain('Engine playground');
    const entries = paletteActions(stores());
    log.length = 0;
    entries.find((e) => e.id === 'history').run();
    entries.find((e) => e.id === 'new-group').run();
    expect(log).toEqual([
      ['openTab', { url: 'ombrix://history' }],
      ['createGroup', ['t0']],
    ]);
  });
});
