import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell } from './fake-shell.js';
import { browserStore, initialBrowserState } from '../src/state/browserStore/index.js';
import { uiStore } from '../src/state/ui-store.js';
import { ContentArea } from '../src/components/content/ContentArea.jsx';
import MediaIndicator from '../src/components/toolbar/MediaIndicator.jsx';
import PageChangeNotice, { relativeReadTime } from '../src/components/toolbar/PageChangeNotice.jsx';

globalThis.IS_REACT_ACT_ENVIRONMENT = true;

let root;
let container;
let calls;
const $ = (role) => document.querySelector(`[data-role="${role}"]`);
const $$ = (role) => [...document.querySelectorAll(`[data-role="${role}"]`)];
const HOUR = 3_600_000;

function tab(id, fields = {}) {
  return { id, url: `https://${id}.test/`, title: id.toUpperCase(), hasWebview: true, suspended: false, muted: false, ...fields };
}
function seed(list, extra = {}) {
  browserStore.setState({
    ...initialBrowserState(),
    tabs: Object.fromEntries(list.map((t) => [t.id, t])),
    tabOrder: list.map((t) => t.id),
    activeTabId: list[0]?.id ?? null,
    ...extra,
  });
}
async function render(node) {
  await act(async () => root.render(node));
}
const set = (patch) => act(async () => browserStore.setState(patch));

beforeEach(() => {
  calls = installFakeShell();
  uiStore.setState({ overlayCount: 0 });
  container = document.createElement('div');
  document.body.appendChild(container);
  root = createRoot(container);
});
afterEach(async () => {
  await act(async () => root.unmount());
  container.remove();
  delete window.webkit;
  vi.useRealTimers();
});

describe('relativeReadTime', () => {
  it.each([
    [20 * 60_000, 'earlier today'],
    [90 * 60_000, '2h ago'],
    [36 * HOUR, '2d ago'],
    [75 * 24 * HOUR, '3mo ago'],
  ])('%i ms ago reads %s', (ago, want) => {
    expect(relativeReadTime(1e12 - ago, 1e12)).toBe(want);
  });
});

describe('the page-change notice', () => {
  // What index_page_text answers for a page read 90 minutes ago.
  const change = () => ({
    addedWords: 4,
    removedWords: 2,
    changedRatio: 0.05,
    previousReadAt: Date.now() - 90 * 60_000,
    snippets: [
      { removed: 'old price', added: 'new price', contextBefore: 'The', contextAfter: 'applies' },
      { removed: '', added: 'fresh line', contextBefore: 'end', contextAfter: '' },
    ],
  });

  it('shows the changes of the active tab, opens them as an overlay and dismisses only that tab', async () => {
    seed([tab('a', { pageChanges: change() }), tab('b', { pageChanges: change() }), tab('c')]);
    await render(<PageChangeNotice />);
    expect($('page-change-open').textContent).toBe('Changed since you read it');
    expect($('page-change-open').title).toBe('This page was edited since you read it 2h ago. Click to see what changed.');
    await act(async () => $('page-change-open').click());
    expect(uiStore.getState().overlayCount).toBe(1);
    expect($('page-changes-popover').firstChild.textContent).toBe('Edited since you read it 2h ago · 2 words removed, 4 added');
    expect($$('change-snippet').map((s) => s.textContent)).toEqual(['…The old price new price applies…', '…end fresh line …']);
    expect($$('change-snippet')[0].querySelector('[style*="line-through"]').textContent).toBe('old price');
    await act(async () => document.body.dispatchEvent(new MouseEvent('mousedown', { bubbles: true })));
    expect($('page-changes-popover')).toBeNull();
    expect(uiStore.getState().overlayCount).toBe(0);
    await act(async () => $('page-change-dismiss').click());
    expect($('page-change-notice')).toBeNull();
    expect(browserStore.getState().tabs.a.pageChanges).toBeUndefined();
    expect(browserStore.getState().tabs.b.pageChanges).toBeDefined();
    await set({ activeTabId: 'b' });
    expect($('page-change-notice')).not.toBeNull();
    await set({ activeTabId: 'c' });
    expect($('page-change-notice')).toBeNull();
  });
});

describe('the media indicator', () => {
  it.each([
    ['one muted tab and nothing playing', { m: { muted: true } }, '0 tabs playing sound', 'var(--t3)', ['Unmute tab'], false],
    ['one playing tab', { a: { audible: true } }, '1 tab playing sound', 'var(--acc)', ['Mute tab'], false],
    ['two playing and one muted', { a: { audible: true }, b: { audible: true }, m: { muted: true, audible: true } }, '2 tabs playing sound', 'var(--acc)', ['Mute tab', 'Mute tab', 'Unmute tab'], true],
  ])('%s', async (_, fields, tooltip, colour, toggles, muteAll) => {
    seed(['a', 'b', 'm'].map((id) => tab(id, fields[id])));
    await render(<MediaIndicator />);
    const button = $('media-indicator');
    expect(button.title).toBe(tooltip);
    expect(button.style.color).toBe(colour);
    expect(!!$('media-dot')).toBe(colour === 'var(--acc)');
    await act(async () => button.click());
    expect(uiStore.getState().overlayCount).toBe(1);
    expect($$('media-toggle').map((b) => b.getAttribute('aria-label'))).toEqual(toggles);
    expect(!!$('media-mute-all')).toBe(muteAll);
  });

  it('mutes from the panel keeping it open, mutes all and closing, and goes when nothing plays', async () => {
    seed([tab('a', { audible: true }), tab('b', { audible: true })]);
    await render(<MediaIndicator />);
    await act(async () => $('media-indicator').click());
    await act(async () => $$('media-toggle')[0].click());
    expect(browserStore.getState().tabs.a.muted).toBe(true);
    expect(calls.filter((c) => c.cmd === 'set_tab_muted').map((c) => c.args)).toEqual([{ tabId: 'a', muted: true }]);
    expect($('media-panel')).not.toBeNull();
    await act(async () => browserStore.getState().setMuted('a', false));
    await act(async () => $('media-mute-all').click());
    expect($('media-panel')).toBeNull();
    expect(uiStore.getState().overlayCount).toBe(0);
    expect(['a', 'b'].map((id) => browserStore.getState().tabs[id].muted)).toEqual([true, true]);
    await act(async () => $('media-indicator').click());
    await set({ tabs: { a: tab('a'), b: tab('b') } });
    expect($('media-indicator')).toBeNull();
    expect(uiStore.getState().overlayCount).toBe(0);
  });
});

describe('the content area', () => {
  it('shows the placeholder of a suspended tab, which wakes it, and a card for an unknown page', async () => {
    seed([tab('s', { suspended: true, hasWebview: false }), tab('x', { url: 'ombrix://nowhere/deep' }), tab('l', { suspended: true })]);
    await render(<ContentArea />);
    expect($('suspended-placeholder').textContent).toBe('This tab is suspended to save memoryClick to wake it up');
    await act(async () => $('suspended-placeholder').click());
    expect(browserStore.getState().tabs.s).toMatchObject({ hasWebview: true, suspended: false });
    expect(calls.filter((c) => c.cmd === 'create_tab').map((c) => c.args.tabId)).toEqual(['s']);
    await set({ activeTabId: 'x' });
    expect($('page-on-its-way').textContent).toBe('The nowhere page is on its way.');
    await set({ activeTabId: 'l' });
    expect($('suspended-placeholder')).toBeNull();
  });

  it.each([
    ['a split of two pages', {}, true],
    ['an extra pane', { extraPaneIds: ['c'] }, false],
    ['an internal page on one side', { splitTabId: 'n' }, false],
    ['no content rectangle yet', { contentRect: null }, false],
  ])('shows the divider for %s: %s', async (_, extra, shown) => {
    seed([tab('a'), tab('b'), tab('c'), tab('n', { url: 'ombrix://history' })], {
      splitTabId: 'b',
      contentRect: { x: 0, y: 80, width: 1030, height: 600 },
      ...extra,
    });
    await render(<ContentArea />);
    await set(extra);
    expect(!!$('split-divider')).toBe(shown);
  });

  it('places the divider at the ratio, and its chooser holds an overlay until the split ends', async () => {
    seed([tab('a'), tab('b'), tab('n', { url: 'ombrix://history' })], {
      splitTabId: 'b',
      contentRect: { x: 0, y: 80, width: 1030, height: 600 },
      splitRatio: 0.25,
    });
    await render(<ContentArea />);
    // The area reported its own (empty) box on mounting.
    await set({ contentRect: { x: 0, y: 80, width: 1030, height: 600 } });
    expect($('split-divider').style.left).toBe('250px');
    await act(async () => $('split-choose').click());
    expect(uiStore.getState().overlayCount).toBe(1);
    expect($('pane-chooser-empty').textContent).toBe('Open another tab to place it here.');
    await act(async () => $('split-exit').click());
    expect(browserStore.getState().splitTabId).toBeNull();
    expect($('pane-chooser')).toBeNull();
    expect(uiStore.getState().overlayCount).toBe(0);
  });
});
