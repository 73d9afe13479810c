import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell } from './fake-shell.js';

globalThis.IS_REACT_ACT_ENVIRONMENT = true;

let calls;
let root;
let container;
let mods;
const LINUX_UA = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15';
const MAC_UA = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15';

async function mount(component, userAgent = LINUX_UA) {
  vi.resetModules();
  vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(userAgent);
  mods = {
    store: await import('../src/state/browserStore/index.js'),
    settings: await import('../src/state/settings-store.js'),
    Comp: (await import(`../src/components/tabs/${component}.jsx`)).default,
  };
  container = document.createElement('div');
  document.body.appendChild(container);
  root = createRoot(container);
  await act(async () => root.render(<mods.Comp />));
}

// Tabs straight into the store: "a*" pinned, "a@g" in group g, "a<b" opened from b.
function seed(desc, groups = {}, active) {
  const tabs = {};
  for (const item of desc) {
    const [body, opener] = item.replace('*', '').split('<');
    const [id, groupId = null] = body.split('@');
    tabs[id] = {
      id,
      url: `https://${id}.test/`,
      title: id.toUpperCase(),
      loading: false,
      pinned: item.includes('*'),
      muted: false,
      groupId,
      suspended: false,
      incognito: false,
      hasWebview: true,
      lastActiveAt: Date.now(),
      zoom: 1,
      createdAt: 0,
      ...(opener ? { openerTabId: opener } : {}),
    };
  }
  act(() =>
    mods.store.browserStore.setState({ tabs, tabOrder: Object.keys(tabs), groups, activeTabId: active ?? Object.keys(tabs)[0] }),
  );
}
const q = (sel) => container.querySelector(sel);
const qa = (sel) => [...container.querySelectorAll(sel)];
const group = (id, fields = {}) => ({ [id]: { id, name: id.toUpperCase(), color: 'rose', collapsed: false, ...fields } });

beforeEach(() => {
  calls = installFakeShell();
});
afterEach(async () => {
  await act(async () => root.unmount());
  container.remove();
  delete window.webkit;
  vi.restoreAllMocks();
});

describe('the tab strip', () => {
  it('outside a Mac has 8 px of padding and its own window buttons, which send the window commands', async () => {
    await mount('TabStrip');
    expect(q('[data-role="tab-strip"]').style.paddingLeft).toBe('8px');
    expect(q('[data-role="tab-strip"]').getAttribute('data-drag-region')).toBe('true');
    const labels = qa('[data-role="window-controls"] button').map((b) => b.getAttribute('aria-label'));
    expect(labels).toEqual(['Minimize', 'Maximize', 'Close']);
    for (const b of qa('[data-role="window-controls"] button')) await act(async () => b.click());
    expect(calls.map((c) => c.cmd)).toEqual(['plugin:window|minimize', 'plugin:window|toggle_maximize', 'plugin:window|close']);
  });

  it('on a Mac leaves 84 px for the system buttons and draws none', async () => {
    await mount('TabStrip', MAC_UA);
    expect(q('[data-role="tab-strip"]').style.paddingLeft).toBe('84px');
    expect(q('[data-role="window-controls"]')).toBeNull();
  });

  it('shows a collapsed group as its chip with the count, and a pinned group with its pin', async () => {
    await mount('TabStrip');
    seed(['p*', 'a@g', 'b@g', 'c@g', 'd@h'], { ...group('g', { collapsed: true }), ...group('h', { pinned: true }) }, 'p');
    const labels = qa('[data-role="group-chip"]').map((c) => c.textContent);
    expect(labels).toEqual(['G (3)', 'H']);
    expect(qa('[data-role="group-chip"]')[1].querySelector('[aria-label="Pinned"]')).not.toBeNull();
    expect(qa('[data-role="tab"]').map((t) => [t.dataset.tabId, t.dataset.shape])).toEqual([
      ['p', 'pinned'],
      ['d', 'full'],
    ]);
    expect(q('[data-group-id="g"][data-role="group-run"]').className).toContain('accent-rose');
  });

  it('without fluid tabs gives every full tab the same share up to 220 px', async () => {
    await mount('TabStrip');
    act(() => mods.settings.settingsStore.setState({ fluidTabs: false }));
    seed(['a', 'b', 'c'], {}, 'b');
    for (const t of qa('[data-role="tab"]')) {
      expect(t.dataset.shape).toBe('full');
      expect(t.style.flex).toBe('1 1 0px');
      expect(t.style.maxWidth).toBe('220px');
    }
  });

  it('titles an empty page "Untitled", closes a tab with its button without activating it, and middle-click closes a pinned one', async () => {
    await mount('TabStrip');
    seed(['p*', 'a', 'b'], {}, 'a');
    act(() => mods.store.browserStore.getState().patchTab('b', { title: '' }));
    expect(q('[data-tab-id="b"] [data-role="tab-title"]').textContent).toBe('Untitled');
    await act(async () => q('[data-tab-id="b"] [data-role="close-tab"]').click());
    expect(mods.store.browserStore.getState().tabOrder).toEqual(['p', 'a']);
    expect(mods.store.browserStore.getState().activeTabId).toBe('a');
    await act(async () =>
      q('[data-tab-id="p"]').dispatchEvent(new MouseEvent('auxclick', { button: 1, bubbles: true, cancelable: true })),
    );
    expect(mods.store.browserStore.getState().tabOrder).toEqual(['a']);
    expect(calls.filter((c) => c.cmd === 'close_tab').map((c) => c.args.tabId)).toEqual(['b', 'p']);
  });

  it('goes Home to an open home page, else opens it', async () => {
    await mount('TabStrip');
    act(() => mods.settings.settingsStore.setState({ homepageUrl: '  https://b.test/ ' }));
    seed(['a', 'b'], {}, 'a');
    await act(async () => q('[data-role="home"]').click());
    expect(mods.store.browserStore.getState().activeTabId).toBe('b');
    expect(mods.store.browserStore.getState().tabOrder).toHaveLength(2);
    act(() => mods.settings.settingsStore.setState({ homepageUrl: '' }));
    await act(async () => q('[data-role="home"]').click());
    const s = mods.store.browserStore.getState();
    expect(s.tabOrder).toHaveLength(3);
    expect(s.tabs[s.activeTabId].url).toBe('ombrix://newtab');
  });
});

describe('the vertical tab list', () => {
  it('indents by opener depth, 10 px more in a group, and marks pinned tabs', async () => {
    await mount('VerticalTabList');
    seed(['p*', 'a', 'b<a', 'c<b', 'd<c', 'e<d', 'f@g<a'], group('g'));
    const margins = Object.fromEntries(qa('[data-role="tab"]').map((t) => [t.dataset.tabId, t.style.marginLeft]));
    expect(margins).toEqual({ p: '0px', a: '0px', b: '14px', c: '28px', d: '42px', e: '42px', f: '24px' });
    expect(q('[data-tab-id="b"] [data-role="opener-elbow"]')).not.toBeNull();
    expect(q('[data-tab-id="a"] [data-role="opener-elbow"]')).toBeNull();
    expect(q('[data-tab-id="p"] [data-role="pin-glyph"]')).not.toBeNull();
    expect(q('[data-tab-id="a"] [data-role="pin-glyph"]')).toBeNull();
    expect(q('[data-role="group-chip"]').textContent).toBe('G');
    expect(q('[data-role="group-run"] [data-role="window-controls"]')).toBeNull();
    await act(async () => q('[data-role="new-tab"]').click());
    expect(mods.store.browserStore.getState().tabOrder).toHaveLength(8);
  });
});
