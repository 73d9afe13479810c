import { describe, expect, it } from 'vitest';
import { localSuggestions, shortcutSuggestions, withShellRows } from '../src/components/toolbar/omnibox-suggestions.js';
import { splitCandidate, toolbarState } from '../src/components/toolbar/app-menu-items.js';

const settings = { searchEngine: 'duckduckgo', httpsOnly: true, customSearchUrl: '', searchKeywords: {} };

describe('shortcutSuggestions', () => {
  it('lists up to five site searches, user keywords first and labelled Custom', () => {
    const got = shortcutSuggestions('@', { wp: 'https://wiki.example/?q=%s', zz: 'https://zz.example/' });
    expect(got.map((s) => s.title)).toEqual(['@wp  Custom', '@zz  Custom', '@ddg  DuckDuckGo', '@brave  Brave Search', '@yt  YouTube']);
    expect(got[0]).toEqual({ kind: 'shortcut', title: '@wp  Custom', url: 'https://wiki.example/?q=', fill: '@wp ' });
    expect(shortcutSuggestions('@S').map((s) => s.fill)).toEqual(['@so ', '@scholar ']);
  });

  it('lists bangs in order, at most four, and the outside bang service for unknown ones', () => {
    expect(shortcutSuggestions('!').map((s) => s.fill)).toEqual(['!g ', '!ddg ', '!b ', '!w ']);
    expect(shortcutSuggestions('!m')).toEqual([
      { kind: 'shortcut', title: '!mdn  resolved on this device', url: '', fill: '!mdn ' },
      { kind: 'shortcut', title: '!maps  resolved on this device', url: '', fill: '!maps ' },
    ]);
    expect(shortcutSuggestions('!Qq')).toEqual([
      { kind: 'shortcut', title: '!qq  via DuckDuckGo bangs', url: 'https://duckduckgo.com/', fill: '!qq ' },
    ]);
    expect(shortcutSuggestions('plain')).toEqual([]);
  });
});

describe('localSuggestions', () => {
  const tabs = {
    a: { id: 'a', url: 'https://docs.example/a', title: 'Active docs' },
    b: { id: 'b', url: 'https://docs.example/b', title: 'Docs B' },
    c: { id: 'c', url: 'ombrix://settings', title: 'docs settings' },
    d: { id: 'd', url: 'https://docs.example/b', title: 'Docs B again' },
    e: { id: 'e', url: 'https://other.example/', title: 'Docs E' },
    f: { id: 'f', url: 'https://more.example/docs', title: 'F' },
  };
  const tabOrder = ['a', 'b', 'c', 'd', 'e', 'f'];

  it('starts with the action, then at most two other tabs and two bookmarks, each URL once', () => {
    const bookmarks = [
      { title: 'Folder' },
      { url: 'https://docs.example/b', title: 'dup of a tab' },
      { url: 'https://bm.example/1', title: 'Docs bookmark 1' },
      { url: 'https://bm.example/2', title: 'x', favicon: 'https://bm.example/i.png' },
      { url: 'https://docs.bm.example/3', title: 'third' },
    ];
    const { list, final } = localSuggestions({ text: ' docs ', settings, tabs, tabOrder, activeTabId: 'a', bookmarks });
    expect(final).toBe(false);
    expect(list.map((s) => [s.kind, s.url])).toEqual([
      ['action-search', 'https://duckduckgo.com/?q=docs'],
      ['tab', 'https://docs.example/b'],
      ['tab', 'https://other.example/'],
      ['bookmark', 'https://bm.example/1'],
      ['bookmark', 'https://docs.bm.example/3'],
    ]);
    expect(list[0].title).toBe('Search for "docs"');
    expect(list[1].tabId).toBe('b');
  });

  it('offers to go to an address, shortcut rows alone, and nothing for blank text', () => {
    const go = localSuggestions({ text: 'example.com', settings, tabs: {}, tabOrder: [] }).list;
    expect(go).toEqual([{ kind: 'action-url', title: 'Go to example.com', url: 'https://example.com' }]);
    expect(localSuggestions({ text: '@wp', settings, tabs, tabOrder }).list.map((s) => s.kind)).toEqual(['shortcut']);
    const typed = localSuggestions({ text: '@wp ada', settings, tabs, tabOrder }).list;
    expect(typed[0]).toEqual({
      kind: 'action-search',
      title: 'Search for "@wp ada"',
      url: 'https://en.wikipedia.org/w/index.php?search=ada',
    });
    expect(localSuggestions({ text: '   ', settings })).toEqual({ list: [], final: true });
  });
});

describe('withShellRows', () => {
  it('adds history, matching frequent sites and remembered pages up to eight rows', () => {
    const start = [
      { kind: 'action-search', title: 'Search for "news"', url: 'https://s/?q=news' },
      { kind: 'tab', title: 'News tab', url: 'https://news.example/', tabId: 't' },
    ];
    const history = [
      { url: 'https://news.example/', title: 'dup of the tab' },
      { url: 'https://h1.example/news', title: '' },
      { url: 'https://h2.example/news', title: 'H2', favicon: 'https://h2.example/i.png' },
    ];
    const top = [
      { url: 'https://top.example/', title: 'Unrelated' },
      { url: 'https://top-news.example/', title: 'Top' },
    ];
    const memory = [1, 2, 3, 4, 5].map((i) => ({ url: `https://m${i}.example/`, title: `M${i}`, favicon: null }));
    const got = withShellRows(start, 'news', { history, top, memory });
    expect(got.map((s) => s.url)).toEqual([
      'https://s/?q=news',
      'https://news.example/',
      'https://h1.example/news',
      'https://h2.example/news',
      'https://top-news.example/',
      'https://m1.example/',
      'https://m2.example/',
      'https://m3.example/',
    ]);
    expect(got[2]).toEqual({ kind: 'history', title: 'https://h1.example/news', url: 'https://h1.example/news', favicon: undefined });
    expect(withShellRows(start, 'news', { history: null, top: 'junk' })).toEqual(start);
  });
});

describe('toolbarState', () => {
  const state = (tab, extra = {}) => ({ tabs: tab ? { t: { id: 't', ...tab } } : {}, activeTabId: tab ? 't' : null, tabOrder: ['t'], ...extra });
  // [tab, canNavigate, reloadable, webPage, splitLabel, zoomShown]
  const cases = [
    [null, false, false, false, 'Split view (open a web page first)', false],
    [{ url: 'ombrix://newtab', hasWebview: false, zoom: 1.25 }, false, false, false, 'Split view (open a web page first)', false],
    [{ url: 'ombrix://engine-view?url=https%3A%2F%2Fa.test%2F', hasWebview: false }, false, true, false, 'Split view (open a web page first)', false],
    [{ url: 'https://a.test/', hasWebview: true, zoom: 1 }, true, true, true, 'Split view', false],
    [{ url: 'https://a.test/', hasWebview: true, zoom: 1.1 }, true, true, true, 'Split view', true],
    [{ url: 'https://a.test/', hasWebview: false }, false, false, false, 'Split view (open a web page first)', false],
  ];
  it.each(cases)('%j', (tab, canNavigate, reloadable, webPage, splitLabel, zoomShown) => {
    const v = toolbarState(state(tab));
    expect([v.canNavigate, v.reloadable, v.webPage, v.splitLabel, v.zoomShown]).toEqual([
      canNavigate,
      reloadable,
      webPage,
      splitLabel,
      zoomShown,
    ]);
  });

  it('picks the most recently used other web page for split view', () => {
    const s = {
      activeTabId: 'a',
      tabOrder: ['a', 'b', 'c', 'gone', 'd'],
      tabs: {
        a: { id: 'a', url: 'https://a/', lastActiveAt: 9 },
        b: { id: 'b', url: 'https://b/', lastActiveAt: 3 },
        c: { id: 'c', url: 'https://c/', lastActiveAt: 5 },
        d: { id: 'd', url: 'ombrix://history', lastActiveAt: 8 },
      },
    };
    expect(splitCandidate(s)).toBe('c');
    expect(splitCandidate({ ...s, tabOrder: ['a', 'd'] })).toBeNull();
    expect(toolbarState({ ...s, splitTabId: 'c' }).splitLabel).toBe('Exit split view');
  });
});
