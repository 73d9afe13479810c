import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell } from './fake-shell.js';
import { webTab } from './tab-records.js';

let calls;
let browserStore;
let session;
const st = () => browserStore.getState();
const cmds = (name) => calls.filter((c) => c.cmd === name).map((c) => c.args);

const tab = webTab;
function seed(list, active = list[0].id, groups = {}) {
  browserStore.setState({
    tabs: Object.fromEntries(list.map((t) => [t.id, t])),
    tabOrder: list.map((t) => t.id),
    groups,
    activeTabId: active,
  });
}

beforeEach(async () => {
  vi.resetModules();
  localStorage.clear();
  calls = installFakeShell();
  ({ browserStore } = await import('../src/state/browserStore/index.js'));
  session = await import('../src/state/session.js');
});
afterEach(() => {
  delete window.webkit;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('the saved session', () => {
  it('leaves private tabs out, with the groups only they belonged to, and keeps 25 closed tabs', () => {
    const groups = {
      g: { id: 'g', name: 'Work', color: 'sky', collapsed: true, pinned: false },
      p: { id: 'p', name: 'Secret', color: 'rose', collapsed: false },
    };
    seed([tab('a', { groupId: 'g', favicon: 'https://a.test/f.ico' }), tab('b', { incognito: true, groupId: 'p' })], 'b', groups);
    browserStore.setState({ closedTabs: Array.from({ length: 30 }, (_, i) => ({ url: `https://c${i}.test/`, index: 0, pinned: false, groupId: null })) });
    const saved = JSON.parse(session.sessionText(st()));
    expect(saved.tabs).toEqual([
      { id: 'a', url: 'https://a.test/', title: 'a', favicon: 'https://a.test/f.ico', pinned: false, muted: false, groupId: 'g' },
    ]);
    expect(saved.groups).toEqual([groups.g]);
    expect(saved.activeTabId).toBe('a');
    expect(saved.closedTabs.map((c) => c.url)).toEqual(Array.from({ length: 25 }, (_, i) => `https://c${i + 5}.test/`));

    seed([tab('b', { incognito: true, groupId: 'p' })], 'b', groups);
    expect(JSON.parse(session.sessionText(st()))).toMatchObject({ tabs: [], groups: [], activeTabId: null });
  });

  it('saves once per 400 ms burst, nothing for an unchanged text, and at once on a flush', async () => {
    vi.useFakeTimers();
    seed([tab('a')]);
    const saver = session.startAutosave('win-3');
    st().setPinned('a', true);
    await vi.advanceTimersByTimeAsync(300);
    st().setMuted('a', true);
    await vi.advanceTimersByTimeAsync(399);
    expect(cmds('session_save')).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(cmds('session_save')).toHaveLength(1);
    expect(cmds('session_save')[0].winLabel).toBe('win-3');
    expect(JSON.parse(cmds('session_save')[0].data).tabs[0]).toMatchObject({ pinned: true, muted: true });
    // A change that leaves the saved text as it was.
    st().patchTab('a', { loading: true });
    await vi.advanceTimersByTimeAsync(1000);
    expect(cmds('session_save')).toHaveLength(1);
    st().setMuted('a', false);
    saver.flush();
    expect(cmds('session_save')).toHaveLength(2);
    saver.stop();
    st().setPinned('a', false);
    saver.flush();
    await vi.advanceTimersByTimeAsync(1000);
    expect(cmds('session_save')).toHaveLength(2);
  });

  it('restores 20 tabs with one web view, for the active one, and each other on its first activation', async () => {
    const saved = {
      tabs: Array.from({ length: 20 }, (_, i) => ({ id: `t${i}`, url: `https://p${i}.test/`, title: `P${i}`, favicon: null, pinned: i === 0, muted: false, groupId: i < 3 ? 'g' : null })),
      groups: [{ id: 'g', name: 'G', color: 'emerald', collapsed: false }],
      activeTabId: 't7',
      closedTabs: [{ url: 'https://gone.test/', index: 2, pinned: false, groupId: null }],
    };
    saved.tabs[19].url = 'ombrix://history';
    calls = installFakeShell({ session_bootstrap: { data: JSON.stringify(saved), orphan_count: 2 } });
    await expect(session.restoreSession('main')).resolves.toBe(true);
    await new Promise((r) => setTimeout(r, 0));
    expect(cmds('create_tab').map((c) => c.tabId)).toEqual(['t7']);
    expect(st().activeTabId).toBe('t7');
    expect(st().tabs.t1).toMatchObject({ suspended: true, hasWebview: false, groupId: 'g', zoom: 1 });
    expect(st().tabs.t19).toMatchObject({ suspended: false, hasWebview: false });
    expect(st().groups.g.name).toBe('G');
    expect(st().closedTabs).toEqual(saved.closedTabs);
    expect(st().restorableWindows).toBe(2);
    // The restore itself is not saved back.
    expect(cmds('session_save')).toEqual([]);
    st().activateTab('t3');
    expect(cmds('create_tab').map((c) => c.tabId)).toEqual(['t7', 't3']);

    st().restorePreviousWindows();
    expect(cmds('create_browser_window')).toHaveLength(2);
    expect(st().restorableWindows).toBe(0);
  });

  it('clears an unreadable main session and leaves a valid one without tabs', async () => {
    calls = installFakeShell({ session_bootstrap: { data: '{"tabs":3}', orphan_count: 0 } });
    await expect(session.restoreSession('main')).resolves.toBe(false);
    expect(cmds('session_save')).toEqual([{ winLabel: 'main', data: '' }]);
    calls = installFakeShell({ session_bootstrap: { data: '{"tabs":[],"groups":[]}', orphan_count: 0 } });
    await expect(session.restoreSession('main')).resolves.toBe(false);
    expect(cmds('session_save')).toEqual([]);
  });
});

describe('moving tabs to a new window', () => {
  const ready = (label) => window.__ombrixBridge.dispatch('chrome-ready', { window: label });

  it('waits for the new window to be ready, moves each tab in order and keeps one that failed', async () => {
    seed([tab('a'), tab('b', { suspended: true, hasWebview: false }), tab('c')], 'c');
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    calls = installFakeShell({
      create_browser_window: 'win-4',
      move_tab_webview: (a) => (a.tabId === 'a' ? Promise.reject(new Error('no window win-4')) : null),
    });
    const moving = st().moveTabsToNewWindow(['c', 'b', 'a', 'zz']);
    await new Promise((r) => setTimeout(r, 0));
    ready('win-9');
    await new Promise((r) => setTimeout(r, 0));
    expect(cmds('move_tab_webview')).toEqual([]);
    ready('win-4');
    await moving;
    expect(cmds('move_tab_webview')).toEqual([
      {
        tabId: 'c',
        targetWindow: 'win-4',
        meta: { id: 'c', url: 'https://c.test/', title: 'c', favicon: null, pinned: false, muted: false, suspended: false, incognito: false, hasWebview: true },
      },
      expect.objectContaining({ tabId: 'b', meta: expect.objectContaining({ suspended: true, hasWebview: false }) }),
      expect.objectContaining({ tabId: 'a' }),
    ]);
    expect(log).toHaveBeenCalledWith('move_tab_webview failed', expect.any(Error));
    // All three were asked for, so a new-tab page was opened first; it is the
    // last tab left and becomes the active one.
    const [kept, fresh] = st().tabOrder;
    expect(st().tabOrder).toHaveLength(2);
    expect(kept).toBe('a');
    expect([st().activeTabId, st().tabs[fresh].url]).toEqual([fresh, 'ombrix://newtab']);
    expect(cmds('close_tab')).toEqual([]);
  });

  it('leaves a new-tab page behind when every tab goes, and moves after 10 s without a ready window', async () => {
    vi.useFakeTimers();
    seed([tab('a')]);
    calls = installFakeShell({ create_browser_window: 'win-5' });
    const moving = st().moveTabsToNewWindow(['a']);
    await vi.advanceTimersByTimeAsync(9_999);
    expect(cmds('move_tab_webview')).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    await moving;
    expect(cmds('move_tab_webview').map((c) => c.tabId)).toEqual(['a']);
    expect(st().tabOrder).toHaveLength(1);
    expect(st().tabs[st().activeTabId].url).toBe('ombrix://newtab');
  });

  it('adopts a moved tab at the end, or only activates one it already has', () => {
    seed([tab('a')]);
    st().adoptTab({ id: 'm', url: 'https://m.test/', title: 'M', favicon: null, pinned: true, muted: true, suspended: false, incognito: false, hasWebview: true });
    expect(st().tabOrder).toEqual(['a', 'm']);
    expect(st().tabs.m).toMatchObject({ pinned: true, muted: true, hasWebview: true, groupId: null, zoom: 1 });
    expect(cmds('create_tab')).toEqual([]);
    st().activateTab('a');
    st().adoptTab({ id: 'm', url: 'https://other.test/' });
    expect(st().tabOrder).toEqual(['a', 'm']);
    expect(st().activeTabId).toBe('m');
    // A suspended tab comes without a web view and gets one here.
    st().adoptTab({ id: 's', url: 'https://s.test/', title: 'S', suspended: true, hasWebview: false });
    expect(cmds('create_tab').map((c) => c.tabId)).toEqual(['s']);
  });
});
