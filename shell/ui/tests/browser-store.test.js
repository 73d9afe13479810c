import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell } from './fake-shell.js';
import { createBrowserStore, internalPageTitle } from '../src/state/browserStore/index.js';
import { researchStore } from '../src/state/research-store.js';

let calls;
let store;
const cmds = (name) => calls.filter((c) => c.cmd === name).map((c) => c.args);
const flush = () => new Promise((r) => setTimeout(r, 0));
const st = () => store.getState();

// A window's tabs from a short description: "a" a tab, "a*" pinned,
// "a@g" in group g ("g!" in the group list pins the group, "g-" collapses it).
function seedTabs(desc, { groups = [], active, extra = {} } = {}) {
  const tabs = {};
  const order = [];
  for (const item of desc) {
    const [name, groupId = null] = item.replace('*', '').split('@');
    tabs[name] = {
      id: name,
      url: `https://${name}.test/`,
      title: name,
      loading: false,
      pinned: item.includes('*'),
      muted: false,
      groupId,
      suspended: false,
      incognito: false,
      hasWebview: true,
      lastActiveAt: 1000,
      zoom: 1,
      createdAt: 1000,
      ...(extra[name] ?? {}),
    };
    order.push(name);
  }
  const gs = {};
  for (const g of groups) {
    const id = g.replace(/[!-]/g, '');
    gs[id] = { id, name: id.toUpperCase(), color: 'indigo', collapsed: g.includes('-'), pinned: g.includes('!') };
  }
  store.setState({ tabs, tabOrder: order, groups: gs, activeTabId: active ?? order[0] });
}
const describeOrder = () => st().tabOrder.map((id) => (st().tabs[id].groupId ? `${id}@${st().tabs[id].groupId}` : id));

beforeEach(() => {
  calls = installFakeShell();
  store = createBrowserStore();
  localStorage.clear();
});
afterEach(() => {
  delete window.webkit;
  vi.useRealTimers();
});

describe('opening tabs', () => {
  it('creates a web view only for a page that is not internal, with the privacy settings and a seed per tab', async () => {
    const home = st().openTab();
    expect(st().tabs[home]).toMatchObject({ url: 'ombrix://newtab', title: 'New Tab', loading: false, hasWebview: false });
    const a = st().openTab({ url: 'https://a.test/' });
    const b = st().openTab({ url: 'https://b.test/', activate: false, afterTabId: home, openerTabId: a, incognito: true });
    await flush();
    expect(st().tabOrder).toEqual([home, b, a]);
    expect(st().activeTabId).toBe(a);
    expect(st().tabs[b]).toMatchObject({ loading: true, hasWebview: true, incognito: true, openerTabId: a, zoom: 1 });
    const created = cmds('create_tab');
    expect(created.map((c) => c.url)).toEqual(['https://a.test/', 'https://b.test/']);
    expect(created[0]).toEqual({
      tabId: a,
      url: 'https://a.test/',
      rect: { x: 0, y: 88, width: 1280, height: 732 },
      visible: false,
      incognito: false,
      privacy: {
        blockTrackers: true,
        fingerprintResistance: true,
        httpsOnly: true,
        permissions: null,
        seed: expect.any(Number),
        testHooks: false,
      },
    });
    expect(created[1].incognito).toBe(true);
    const seeds = created.map((c) => c.privacy.seed);
    expect(seeds[0]).not.toBe(seeds[1]);
    for (const s of seeds) expect(s >= 0 && s < 1).toBe(true);
    expect(JSON.parse(localStorage.getItem('ombrix-stat-counters')).tabsOpened).toBe(2);
    // The same tab keeps its seed when the settings change.
    st().refreshPrivacy();
    expect(cmds('update_tab_privacy').find((c) => c.tabId === a).privacy.seed).toBe(seeds[0]);
  });

  it('keeps an opener only when it exists, and outside the shell creates no web view', () => {
    delete window.webkit;
    const id = st().openTab({ url: 'https://a.test/', openerTabId: 'tab-gone' });
    expect(st().tabs[id]).toMatchObject({ loading: false, hasWebview: false });
    expect('openerTabId' in st().tabs[id]).toBe(false);
    expect(calls).toEqual([]);
  });

  it('logs a refused create_tab and keeps the tab as it is', async () => {
    calls = installFakeShell({ create_tab: new Error('webview tab-x already exists') });
    const err = vi.spyOn(console, 'error').mockImplementation(() => {});
    const id = st().openTab({ url: 'https://a.test/' });
    await flush();
    expect(err).toHaveBeenCalledWith('create_tab failed', expect.any(Error));
    expect(st().tabs[id].hasWebview).toBe(true);
    err.mockRestore();
  });

  it.each([
    ['ombrix://newtab', 'New Tab'],
    ['ombrix://settings', 'Settings'],
    ['ombrix://receipt', 'Render Receipt'],
    ['ombrix://receipt?x=1', 'New Tab'],
    ['ombrix://nothing', 'New Tab'],
    ['ombrix://engine-view?url=data:text/html,hi', 'Engine'],
  ])('titles the internal page %s "%s"', (url, title) => {
    expect(internalPageTitle(url)).toBe(title);
  });
});

describe('closing and reopening', () => {
  it.each([
    ['the active last tab activates its left neighbour', ['a', 'b', 'c'], 'c', 'c', ['a', 'b'], 'b'],
    ['the active middle tab activates its right neighbour', ['a', 'b', 'c'], 'b', 'b', ['a', 'c'], 'c'],
    ['a background tab keeps the active one', ['a', 'b', 'c'], 'a', 'c', ['a', 'b'], 'a'],
  ])('closing %s', (_, desc, active, close, order, nowActive) => {
    seedTabs(desc, { active });
    st().closeTab(close);
    expect(st().tabOrder).toEqual(order);
    expect(st().activeTabId).toBe(nowActive);
    expect(cmds('close_tab')).toEqual([{ tabId: close }]);
  });

  it('closing the only tab leaves one active new-tab page', () => {
    seedTabs(['a']);
    st().closeTab('a');
    expect(st().tabOrder).toHaveLength(1);
    const [id] = st().tabOrder;
    expect(st().activeTabId).toBe(id);
    expect(st().tabs[id].url).toBe('ombrix://newtab');
  });

  it('keeps 25 closed tabs, newest last, and none for private tabs or internal pages', () => {
    const names = Array.from({ length: 27 }, (_, i) => `t${i}`);
    seedTabs([...names, 'priv', 'home'], {
      extra: { priv: { incognito: true }, home: { url: 'ombrix://newtab', hasWebview: false } },
    });
    st().closeTab('priv');
    st().closeTab('home');
    expect(st().closedTabs).toEqual([]);
    for (const n of names.slice(0, 26)) st().closeTab(n);
    expect(st().closedTabs).toHaveLength(25);
    expect(st().closedTabs[0].url).toBe('https://t1.test/');
    expect(st().closedTabs[24]).toEqual({ url: 'https://t25.test/', index: 0, pinned: false, groupId: null });
  });

  it('reopens a tab in its place: first again, at the end of the pinned block, without a lost group', () => {
    seedTabs(['p*', 'q*', 'a', 'b@g', 'c@g', 'd'], { groups: ['g'], active: 'd' });
    st().closeTab('p');
    st().reopenClosedTab();
    const reopened = st().activeTabId;
    expect(st().tabs[reopened]).toMatchObject({ url: 'https://p.test/', pinned: true });
    expect(st().tabOrder.slice(0, 2)).toEqual(['q', reopened]);

    st().closeTab('a');
    st().closeTab('b');
    st().closeTab('c'); // the group goes with its last tab
    expect(st().groups).toEqual({});
    st().reopenClosedTab();
    expect(st().tabs[st().activeTabId]).toMatchObject({ url: 'https://c.test/', groupId: null });
    expect(st().groups).toEqual({});

    seedTabs(['a', 'b']);
    st().closeTab('a');
    st().reopenClosedTab();
    expect(st().tabOrder).toEqual([st().activeTabId, 'b']);
  });

  it('closes the other tabs except the pinned ones', () => {
    seedTabs(['p*', 'a', 'b', 'c'], { active: 'b' });
    st().closeOtherTabs('b');
    expect(st().tabOrder).toEqual(['p', 'b']);
  });
});

describe('activating', () => {
  it('reports the dwell of the page left, expands its group and counts uses', () => {
    vi.useFakeTimers();
    vi.setSystemTime(10_000);
    const bumpDwell = vi.fn();
    researchStore.setState({ bumpDwell });
    seedTabs(['a', 'b@g', 'c'], { groups: ['g-'], active: 'a' });
    st().activateTab('b');
    expect(bumpDwell).toHaveBeenCalledWith('https://a.test/', 9000);
    expect(st().groups.g.collapsed).toBe(false);
    expect(st().tabs.b).toMatchObject({ lastActiveAt: 10_000, useCount: 1 });
    expect(cmds('focus_tab')).toEqual([{ tabId: 'b' }]);
    vi.setSystemTime(11_000); // under 1.5 s: no dwell
    st().activateTab('c');
    expect(bumpDwell).toHaveBeenCalledTimes(1);
    researchStore.setState({ bumpDwell: undefined });
  });

  it.each([
    [1, 'c', 'a'],
    [-1, 'a', 'c'],
    [1, 'a', 'b'],
  ])('activateNextTab(%s) from %s activates %s', (delta, from, to) => {
    seedTabs(['a', 'b', 'c'], { active: from });
    st().activateNextTab(delta);
    expect(st().activeTabId).toBe(to);
  });

  it('wakes a restored tab with its zoom and hands back its snapshot after the load', async () => {
    seedTabs(['a', 'b'], { extra: { b: { hasWebview: false, suspended: true, snapshot: { y: 5 }, zoom: 1.5 } } });
    st().activateTab('b');
    expect(st().tabs.b).toMatchObject({ hasWebview: true, suspended: false, loading: true, pendingRestore: true });
    await flush();
    expect(cmds('create_tab')[0]).toMatchObject({ tabId: 'b', visible: true });
    expect(cmds('set_tab_zoom')).toEqual([{ tabId: 'b', factor: 1.5 }]);
    st().handleTabEvent({ kind: 'loadFinished', tabId: 'b', url: 'https://b.test/x' });
    expect(cmds('restore_tab_state')).toEqual([{ tabId: 'b', snapshot: { y: 5 } }]);
    expect(st().tabs.b).toMatchObject({ loading: false, pendingRestore: false, url: 'https://b.test/x' });
    expect('snapshot' in st().tabs.b).toBe(false);
  });
});

describe('zoom', () => {
  it.each([
    [3, 'in', 3],
    [0.5, 'out', 0.5],
    [1.05, 'in', 1.1],
    [1.05, 'out', 1],
    [1, 'in', 1.1],
    [1.1, 'out', 1],
    [2.5, 'reset', 1],
  ])('from %s, "%s" gives %s', (zoom, direction, want) => {
    seedTabs(['a'], { extra: { a: { zoom } } });
    st().zoomTab('a', direction);
    expect(st().tabs.a.zoom).toBe(want);
    expect(cmds('set_tab_zoom')).toEqual(zoom === want ? [] : [{ tabId: 'a', factor: want }]);
  });
});

describe('order and groups', () => {
  it.each([
    ['before the pinned tabs stops behind the pinned zone', ['p*', 'q@h', 'a', 'b'], ['h!'], 'b', 0, ['p', 'q@h', 'b', 'a']],
    ['a pinned tab stays in the pinned block', ['p*', 'q*', 'a'], [], 'p', 3, ['q', 'p', 'a']],
    ['between two tabs of a group joins it', ['a', 'b@g', 'c@g', 'd'], ['g'], 'a', 1, ['b@g', 'a@g', 'c@g', 'd']],
    ['next to its own group stays in it', ['a@g', 'b@g', 'c', 'd'], ['g'], 'a', 1, ['b@g', 'a@g', 'c', 'd']],
    ['away from its group leaves it', ['a@g', 'b@g', 'c', 'd'], ['g'], 'a', 3, ['b@g', 'c', 'd', 'a']],
    ['an index past the end is clamped', ['a', 'b'], [], 'a', 99, ['b', 'a']],
  ])('reordering %s', (_, desc, groups, id, index, want) => {
    seedTabs(desc, { groups });
    st().reorderTab(id, index);
    expect(describeOrder()).toEqual(want);
  });

  it('a one-tab group emptied by a drag is removed, and a reorder lays out the web views', () => {
    seedTabs(['a@g', 'b', 'c'], { groups: ['g'] });
    store.setState({ contentRect: { x: 0, y: 80, width: 800, height: 600 } });
    st().reorderTab('a', 2);
    expect(describeOrder()).toEqual(['b', 'c', 'a']);
    expect(st().groups).toEqual({});
    expect(cmds('layout_webviews').pop()).toEqual({ layouts: [{ tabId: 'a', rect: { x: 0, y: 80, width: 800, height: 600 } }] });
  });

  it('pins at the end of the pinned block and unpins first behind it, out of the group', () => {
    seedTabs(['p*', 'a', 'b@g', 'c'], { groups: ['g'] });
    st().setPinned('b', true);
    expect(describeOrder()).toEqual(['p', 'b', 'a', 'c']);
    expect(st().groups).toEqual({});
    st().setPinned('p', false);
    expect(describeOrder()).toEqual(['b', 'p', 'a', 'c']);
  });

  it('creates a group from unpinned tabs where the first stood, colouring it with a free accent', () => {
    seedTabs(['p*', 'a', 'b', 'c', 'd@g'], { groups: ['g'] });
    const none = st().createGroup(['p'], 'Pinned only');
    expect(none).toMatch(/^group-/);
    expect(st().groups[none]).toBeUndefined();
    const id = st().createGroup(['d', 'b', 'p', 'nope']);
    expect(st().groups[id]).toEqual({ id, name: 'Group', color: 'sky', collapsed: false });
    expect(describeOrder()).toEqual(['p', 'a', `b@${id}`, `d@${id}`, 'c']);
    // The group its tabs left stays until something else empties it.
    expect(st().groups.g).toBeDefined();
  });

  it.each([
    ['with the active tab inside activates the first tab outside', ['a@g', 'b@g', 'c'], 'b', 'c'],
    ['holding every tab keeps the active one', ['a@g', 'b@g'], 'b', 'b'],
  ])('collapsing a group %s', (_, desc, active, want) => {
    seedTabs(desc, { groups: ['g'], active });
    st().toggleGroupCollapsed('g');
    expect(st().groups.g.collapsed).toBe(true);
    expect(st().activeTabId).toBe(want);
  });

  it('pins a group behind the pinned tabs, collapsed; unpinning leaves the order', () => {
    seedTabs(['p*', 'a', 'b@g', 'c@g'], { groups: ['g'] });
    st().togglePinGroup('g');
    expect(describeOrder()).toEqual(['p', 'b@g', 'c@g', 'a']);
    expect(st().groups.g).toMatchObject({ pinned: true, collapsed: true });
    st().togglePinGroup('g');
    expect(describeOrder()).toEqual(['p', 'b@g', 'c@g', 'a']);
    expect(st().groups.g.pinned).toBe(false);
  });

  it('moves a group as one, never into another group, and not before the pinned zone', () => {
    seedTabs(['p*', 'a@g', 'b@g', 'c@h', 'd@h', 'e@h', 'f'], { groups: ['g', 'h'] });
    st().moveGroup('g', 2); // inside h, nearer its start
    expect(describeOrder()).toEqual(['p', 'a@g', 'b@g', 'c@h', 'd@h', 'e@h', 'f']);
    st().moveGroup('g', 3); // inside h, nearer its end
    expect(describeOrder()).toEqual(['p', 'c@h', 'd@h', 'e@h', 'a@g', 'b@g', 'f']);
    st().moveGroup('g', 0);
    expect(describeOrder()).toEqual(['p', 'a@g', 'b@g', 'c@h', 'd@h', 'e@h', 'f']);
  });

  it('moves a tab into a group after its last tab, or out to the end', () => {
    seedTabs(['a@g', 'b', 'c@h'], { groups: ['g', 'h'] });
    st().moveTabToGroup('c', 'g');
    expect(describeOrder()).toEqual(['a@g', 'c@g', 'b']);
    expect(st().groups.h).toBeUndefined();
    st().moveTabToGroup('a', null);
    expect(describeOrder()).toEqual(['c@g', 'b', 'a']);
  });

  it('ungroups, mutes and closes a group', () => {
    seedTabs(['a@g', 'b@g', 'c@h', 'd@h', 'e'], { groups: ['g', 'h'], active: 'e' });
    st().muteGroup('h', true);
    expect(cmds('set_tab_muted')).toEqual([
      { tabId: 'c', muted: true },
      { tabId: 'd', muted: true },
    ]);
    st().closeGroup('h');
    expect(describeOrder()).toEqual(['a@g', 'b@g', 'e']);
    expect(st().groups.h).toBeUndefined();
    st().ungroup('g');
    expect(describeOrder()).toEqual(['a', 'b', 'e']);
    expect(st().groups).toEqual({});
  });
});

describe('tab events', () => {
  it('records a public page in history and never a private one', () => {
    seedTabs(['a', 'priv'], { extra: { priv: { incognito: true } } });
    st().handleTabEvent({ kind: 'titleChanged', tabId: 'priv', title: 'Secret' });
    st().handleTabEvent({ kind: 'loadFinished', tabId: 'priv', url: 'https://priv.test/' });
    expect(st().tabs.priv.title).toBe('Secret');
    expect(calls).toEqual([]);
    st().handleTabEvent({ kind: 'titleChanged', tabId: 'a', title: 'Alpha' });
    st().handleTabEvent({ kind: 'faviconChanged', tabId: 'a', favicon: 'https://a.test/i.png' });
    st().handleTabEvent({ kind: 'loadStarted', tabId: 'a', url: 'https://a.test/2' });
    expect(st().tabs.a.loading).toBe(true);
    st().handleTabEvent({ kind: 'loadFinished', tabId: 'a', url: 'https://a.test/2' });
    expect(calls).toEqual([
      { cmd: 'history_update_meta', args: { url: 'https://a.test/', title: 'Alpha', favicon: null } },
      { cmd: 'history_update_meta', args: { url: 'https://a.test/', title: null, favicon: 'https://a.test/i.png' } },
      { cmd: 'history_add', args: { url: 'https://a.test/2', title: 'Alpha', favicon: 'https://a.test/i.png' } },
    ]);
  });

  it('ignores unknown tabs, unknown kinds and malformed payloads', () => {
    seedTabs(['a']);
    const before = st();
    for (const ev of [
      null,
      'titleChanged',
      { kind: 'titleChanged', tabId: 'zz', title: 'x' },
      { kind: 'titleChanged', tabId: 'a', title: 5 },
      { kind: 'bogus', tabId: 'a' },
      { kind: 'newWindowRequested', openerTabId: 'zz', url: 'https://x.test/' },
      { kind: 'httpsUpgrade', tabId: 'zz', url: 'http://x.test/' },
    ])
      st().handleTabEvent(ev);
    expect(st()).toBe(before);
    expect(calls).toEqual([]);
  });

  it('opens a requested window as a tab after its opener, in its group', () => {
    seedTabs(['a@g', 'b@g', 'c'], { groups: ['g'] });
    st().handleTabEvent({ kind: 'newWindowRequested', openerTabId: 'a', url: 'https://pop.test/' });
    const id = st().activeTabId;
    expect(describeOrder()).toEqual(['a@g', `${id}@g`, 'b@g', 'c']);
    expect(st().tabs[id].openerTabId).toBe('a');
  });

  it('follows an https upgrade with a navigation', () => {
    seedTabs(['a']);
    st().handleTabEvent({ kind: 'httpsUpgrade', tabId: 'a', url: 'HTTP://plain.test/x' });
    expect(cmds('navigate_tab')).toEqual([{ tabId: 'a', url: 'https://plain.test/x' }]);
  });
});

describe('engine routing of navigations', () => {
  it('opens engine-first hosts and, when asked, reading matter in the engine view', async () => {
    const { settingsStore } = await import('../src/state/settings-store.js');
    const { engineViewUrl } = await import('../src/lib/address.js');
    const { markEngineEscape } = await import('../src/lib/engine-escape.js');
    localStorage.clear();
    settingsStore.setState({ engineFirstHosts: ['first.test'], readingGradeEngine: true });
    try {
      const first = st().openTab({ url: 'https://www.first.test/a' });
      expect(st().tabs[first]).toMatchObject({ url: engineViewUrl('https://www.first.test/a'), hasWebview: false });
      st().navigateTab(first, 'https://blog.test/blog/2024/05/hi');
      expect(st().tabs[first].url).toBe(engineViewUrl('https://blog.test/blog/2024/05/hi', true));
      markEngineEscape('https://blog.test/x', 'fell back');
      st().navigateTab(first, 'https://blog.test/blog/2024/05/hi');
      expect(st().tabs[first]).toMatchObject({ url: 'https://blog.test/blog/2024/05/hi', hasWebview: true });
      await flush();
      expect(cmds('create_tab').map((a) => a.url)).toEqual(['https://blog.test/blog/2024/05/hi']);
    } finally {
      settingsStore.setState({ engineFirstHosts: [], readingGradeEngine: false });
      localStorage.clear();
    }
  });
});

describe('leaving an internal page', () => {
  it('titles the tab with its address until the page gives its own, so the visit is not recorded as the internal page', async () => {
    const id = st().openTab();
    st().navigateTab(id, 'https://quokka.test/notes');
    expect(st().tabs[id]).toMatchObject({ url: 'https://quokka.test/notes', title: 'https://quokka.test/notes', hasWebview: true });
    // The engine may finish the load before it reports the page's title.
    st().handleTabEvent({ kind: 'loadFinished', tabId: id, url: 'https://quokka.test/notes' });
    st().handleTabEvent({ kind: 'titleChanged', tabId: id, title: 'Quokka notes' });
    await flush();
    expect(cmds('history_add')).toEqual([{ url: 'https://quokka.test/notes', title: 'https://quokka.test/notes', favicon: null }]);
    expect(st().tabs[id].title).toBe('Quokka notes');
    // A web page's title stays while it goes to another address.
    st().navigateTab(id, 'https://quokka.test/more');
    expect(st().tabs[id].title).toBe('Quokka notes');
  });
});
