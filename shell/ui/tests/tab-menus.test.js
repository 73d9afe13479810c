import { beforeEach, describe, expect, it } from 'vitest';
import { createBrowserStore } from '../src/state/browserStore/index.js';
import { groupMenuItems, tabMenuItems } from '../src/components/menus/tab-menus.js';

let store;
const st = () => store.getState();
const labels = (items) => items.map((i) => i.label);
const entry = (items, label) => items.find((i) => i.label === label);

// "a" a tab, "a*" pinned, "a@g" in group g, "a~" muted, "a<b" opened from b.
function seed(desc, { groups = [] } = {}) {
  const tabs = {};
  const order = [];
  for (const item of desc) {
    const [head, opener = null] = item.split('<');
    const [name, groupId = null] = head.replace(/[*~]/g, '').split('@');
    tabs[name] = {
      id: name,
      url: `https://${name}.test/`,
      title: name,
      pinned: head.includes('*'),
      muted: head.includes('~'),
      groupId,
      hasWebview: true,
      openerTabId: opener,
      zoom: 1,
    };
    order.push(name);
  }
  const gs = {};
  for (const g of groups) gs[g] = { id: g, name: g.toUpperCase(), color: 'sky', collapsed: false, pinned: false };
  store.setState({ tabs, tabOrder: order, groups: gs, activeTabId: order[0] });
}

beforeEach(() => {
  localStorage.clear();
  store = createBrowserStore();
});

describe('tabMenuItems', () => {
  it('offers the parallel view only for background web pages, and no fifth pane', () => {
    seed(['a', 'b', 'c', 'd', 'e', 'f']);
    store.setState({ tabs: { ...st().tabs, f: { ...st().tabs.f, url: 'ombrix://history' } } });
    const has = (id, label) => labels(tabMenuItems(id, store)).includes(label);
    expect(has('a', 'Add to parallel view') || has('a', 'Remove from parallel view')).toBe(false);
    expect(has('f', 'Add to parallel view')).toBe(false);
    entry(tabMenuItems('b', store), 'Add to parallel view').onSelect();
    entry(tabMenuItems('c', store), 'Add to parallel view').onSelect();
    expect(entry(tabMenuItems('d', store), 'Add to parallel view').disabled).toBe(false);
    entry(tabMenuItems('d', store), 'Add to parallel view').onSelect();
    expect([st().splitTabId, st().extraPaneIds]).toEqual(['b', ['c', 'd']]);
    expect(entry(tabMenuItems('e', store), 'Add to parallel view').disabled).toBe(true);
    entry(tabMenuItems('b', store), 'Remove from parallel view').onSelect();
    expect([st().splitTabId, st().extraPaneIds]).toEqual(['c', ['d']]);
    const exempt = entry(tabMenuItems('e', store), 'Never suspend this tab');
    expect(exempt.checked).toBe(false);
    exempt.onSelect();
    expect(entry(tabMenuItems('e', store), 'Never suspend this tab').checked).toBe(true);
    expect(labels(tabMenuItems('e', store)).slice(4, 8)).toEqual([
      'Suspend tab',
      'Never suspend this tab',
      'Move to group',
      'Move tab to new window',
    ]);
  });

  it('labels pinning and muting by the tab, and disables grouping a pinned tab', () => {
    seed(['a*', 'b~', 'c']);
    const pinned = tabMenuItems('a', store);
    expect(entry(pinned, 'Unpin tab')).toBeTruthy();
    expect(entry(pinned, 'Move to group').disabled).toBe(true);
    const muted = tabMenuItems('b', store);
    expect(entry(muted, 'Unmute tab')).toBeTruthy();
    expect(entry(muted, 'Pin tab').separatorAbove).toBe(true);
    entry(muted, 'Unmute tab').onSelect();
    expect(st().tabs.b.muted).toBe(false);
  });

  it('lists the groups in the move submenu with the current one checked, and removal only from a group', () => {
    seed(['a@g', 'b@h', 'c'], { groups: ['g', 'h'] });
    const sub = entry(tabMenuItems('a', store), 'Move to group').submenu;
    expect(sub.map((s) => [s.label, !!s.checked])).toEqual([
      ['G', true],
      ['H', false],
      ['New group', false],
      ['Remove from group', false],
    ]);
    expect(sub[2].separatorAbove).toBe(true);
    sub[1].onSelect();
    expect(st().tabs.a.groupId).toBe('h');
    // The emptied group is gone; an ungrouped tab has no removal entry.
    expect(labels(entry(tabMenuItems('c', store), 'Move to group').submenu)).toEqual(['H', 'New group']);
  });

  it('closes a tab and its children, deepest first, and counts them', () => {
    seed(['a', 'b<a', 'c<b', 'd']);
    const items = tabMenuItems('a', store);
    const close = entry(items, 'Close tab and children (3)');
    expect(close.danger).toBe(true);
    close.onSelect();
    expect(st().tabOrder).toEqual(['d']);
    expect(labels(tabMenuItems('d', store))).not.toContain('Close tab and children (1)');
  });

  it('disables closing the others for the last tab, and the others spare pinned tabs', () => {
    seed(['a']);
    expect(entry(tabMenuItems('a', store), 'Close other tabs').disabled).toBe(true);
    seed(['p*', 'a', 'b']);
    const other = entry(tabMenuItems('b', store), 'Close other tabs');
    expect(other.disabled).toBe(false);
    other.onSelect();
    expect(st().tabOrder).toEqual(['p', 'b']);
    expect(tabMenuItems('gone', store)).toEqual([]);
  });
});

describe('groupMenuItems', () => {
  it('has the colour submenu in accent order with the group colour checked and the tab count last', () => {
    seed(['a@g', 'b@g', 'c'], { groups: ['g'] });
    let renamed = 0;
    const items = groupMenuItems('g', () => (renamed += 1), store);
    expect(labels(entry(items, 'Color').submenu)).toEqual(['Indigo', 'Sky', 'Emerald', 'Rose', 'Amber', 'Violet']);
    expect(entry(items, 'Color').submenu.filter((s) => s.checked).map((s) => s.label)).toEqual(['Sky']);
    expect(items.at(-1)).toMatchObject({ label: 'Close group (2)', danger: true });
    entry(items, 'Rename group').onSelect();
    expect(renamed).toBe(1);
    entry(items, 'New tab in group').onSelect();
    const added = st().tabOrder[2];
    expect(st().tabs[added].groupId).toBe('g');
    expect(groupMenuItems('none', () => {}, store)).toEqual([]);
  });
});
