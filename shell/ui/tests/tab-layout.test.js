import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeShell } from './fake-shell.js';
import { createBrowserStore } from '../src/state/browserStore/index.js';
import { fullTabSizing, groupRunSizing, tabWeight, tabWidths } from '../src/components/tabs/tab-widths.js';
import { childTabIds, descendantTabIds, openerDepth } from '../src/components/tabs/tab-tree.js';
import { tabSegments } from '../src/components/tabs/tab-segments.js';
import { dropDraggedItem, groupMemberSet, hitTest } from '../src/components/tabs/drag.js';
import { isMacUserAgent } from '../src/components/tabs/platform.js';
import { rowIndent } from '../src/components/tabs/VerticalTabList.jsx';

const NOW = 50_000_000;
const MIN = 60_000;
const tab = (id, fields = {}) => ({ id, url: `https://${id}.test/`, title: id, pinned: false, groupId: null, lastActiveAt: NOW, ...fields });
const mapOf = (...list) => Object.fromEntries(list.map((t) => [t.id, t]));

describe('tab widths', () => {
  it.each([
    ['never used, two hours idle', { useCount: 0, lastActiveAt: NOW - 120 * MIN }, 0.385],
    ['twelve uses, just now', { useCount: 12, lastActiveAt: NOW - 4 * MIN }, 1.6],
    ['thirty uses count as twelve', { useCount: 30, lastActiveAt: NOW }, 1.6],
    ['six uses, ten minutes idle', { useCount: 6, lastActiveAt: NOW - 10 * MIN }, (0.7 + 0.45) * 0.85],
    ['no use count, an hour idle', { lastActiveAt: NOW - 60 * MIN }, 0.7 * 0.7],
  ])('weighs a tab %s', (_, fields, want) => {
    expect(tabWeight(tab('t', fields), NOW)).toBeCloseTo(want, 10);
  });

  // Pinned p, active a, b (weight 1.6), c (0.385), d (0.7): S = 5.685, 74 px reserved.
  const tabs = mapOf(
    tab('p', { pinned: true }),
    tab('a'),
    tab('b', { useCount: 12 }),
    tab('c', { lastActiveAt: NOW - 180 * MIN }),
    tab('d'),
  );
  const order = ['p', 'a', 'b', 'c', 'd', 'gone'];
  it.each([
    [2000, []],
    [600, ['c']],
    [300, ['b', 'c', 'd']],
    [60, []],
  ])('with fluid tabs at a row %i px wide shows %j icon-only', (rowWidth, icons) => {
    const r = tabWidths({ tabs, tabOrder: order, activeTabId: 'a', rowWidth, fluidTabs: true, now: NOW });
    expect(Object.keys(r.weights)).toEqual(['a', 'b', 'c', 'd']);
    expect(r.weights.a).toBe(3);
    expect([...r.iconOnly].sort()).toEqual(icons);
  });

  it('without fluid tabs gives every tab the same share and at most 220 px', () => {
    for (const rowWidth of [2000, 600, 300])
      expect(tabWidths({ tabs, tabOrder: order, activeTabId: 'a', rowWidth, fluidTabs: false, now: NOW })).toBeNull();
    expect(fullTabSizing(undefined, true)).toEqual({ flex: '1 1 0px', minWidth: 40, maxWidth: 220 });
    expect(groupRunSizing(['b', 'c'], null, false)).toEqual({ flexGrow: 2.35, flexShrink: 1, flexBasis: 0 });
  });

  it('caps the active tab at 260 px and the others by their weight', () => {
    expect(fullTabSizing(3, true)).toMatchObject({ flexGrow: 3, flexBasis: 0, flexShrink: 1, maxWidth: 260 });
    expect(fullTabSizing(0.385, false).maxWidth).toBe(147);
    expect(fullTabSizing(1.6, false).maxWidth).toBe(232);
    const fluid = { weights: { b: 1.6, c: 0.385 }, iconOnly: new Set() };
    expect(groupRunSizing(['b', 'c'], fluid, false).flexGrow).toBeCloseTo(2.335, 10);
    expect(groupRunSizing(['b', 'c'], fluid, true)).toEqual({ flex: 'none' });
  });
});

describe('the opener tree', () => {
  const tabs = mapOf(
    tab('a'),
    tab('b', { openerTabId: 'a' }),
    tab('c', { openerTabId: 'b' }),
    tab('d', { openerTabId: 'c' }),
    tab('e', { openerTabId: 'd' }),
    tab('x', { openerTabId: 'y' }),
    tab('y', { openerTabId: 'x' }),
    tab('orphan', { openerTabId: 'closed' }),
    tab('b2', { openerTabId: 'a' }),
  );
  const order = ['a', 'b2', 'b', 'c', 'd', 'e', 'x', 'y', 'orphan'];
  it.each([
    ['a', 0],
    ['b', 1],
    ['d', 3],
    ['e', 3],
    ['x', 1],
    ['orphan', 0],
  ])('puts %s at depth %i', (id, depth) => {
    expect(openerDepth(tabs, id)).toBe(depth);
  });

  it('indents 14 px a level, 10 px more inside a group', () => {
    expect(rowIndent(openerDepth(tabs, 'e'), false)).toBe(42);
    expect(rowIndent(0, true)).toBe(10);
    expect(rowIndent(2, true)).toBe(38);
  });

  it('finds children in strip order and descendants level by level', () => {
    expect(childTabIds(tabs, order, 'a')).toEqual(['b2', 'b']);
    expect(descendantTabIds(tabs, order, 'a')).toEqual(['b2', 'b', 'c', 'd', 'e']);
    expect(descendantTabIds(tabs, order, 'x')).toEqual(['y']);
  });
});

describe('segments', () => {
  it('makes one run per group, skips missing records and tabs of unknown groups stand alone', () => {
    const tabs = mapOf(tab('a'), tab('b', { groupId: 'g' }), tab('c', { groupId: 'g' }), tab('d', { groupId: 'lost' }));
    const groups = { g: { id: 'g', name: 'G', color: 'sky', collapsed: false } };
    const segs = tabSegments(['a', 'ghost', 'b', 'c', 'd'], tabs, groups);
    expect(segs.map((s) => (s.tab ? s.tab.id : `${s.group.id}:${s.tabIds.join(',')}`))).toEqual(['a', 'g:b,c', 'd']);
  });
});

describe('drag targets', () => {
  const rect = (left, top, width, height) => ({ left, top, width, height, right: left + width, bottom: top + height });
  const entries = [
    { id: 'chip', kind: 'group', rect: rect(0, 10, 40, 22) },
    { id: 'a', kind: 'tab', rect: rect(50, 6, 100, 34) },
    { id: 'b', kind: 'tab', rect: rect(160, 6, 100, 34) },
    { id: 'c', kind: 'tab', rect: rect(270, 6, 100, 34) },
  ];
  it.each([
    ['inside a chip, edges included', 40, 32, null, { type: 'group', groupId: 'chip' }],
    ['left of a centre', 200, 20, null, { type: 'between', overId: 'b', before: true }],
    ['right of a centre', 215, 20, null, { type: 'between', overId: 'b', before: false }],
    ['far below the row, by the nearest centre', 320, 400, null, { type: 'between', overId: 'c', before: false }],
    ['over the dragged tab itself', 100, 20, null, { type: 'between', overId: 'b', before: true }],
    ['over an excluded chip', 20, 20, new Set(['chip']), { type: 'between', overId: 'b', before: true }],
  ])('%s', (_, x, y, excluded, want) => {
    const got = hitTest(entries, x, y, 'x', 'a', excluded);
    expect(got).toMatchObject(want);
  });

  it('on the vertical axis compares heights, and finds nothing without candidates', () => {
    const rows = [
      { id: 'a', kind: 'tab', rect: rect(0, 0, 240, 32) },
      { id: 'b', kind: 'tab', rect: rect(0, 34, 240, 32) },
    ];
    expect(hitTest(rows, 900, 45, 'y', 'x', null)).toMatchObject({ overId: 'b', before: true });
    expect(hitTest(rows.slice(0, 1), 10, 10, 'y', 'a', null)).toBeNull();
  });
});

describe('dropping', () => {
  let store;
  beforeEach(() => {
    installFakeShell();
    store = createBrowserStore();
    const t = (id, groupId = null) => ({ ...tab(id, { groupId }), hasWebview: false });
    store.setState({
      tabs: mapOf(t('a'), t('b', 'g'), t('c', 'g'), t('d'), t('e', 'h')),
      tabOrder: ['a', 'b', 'c', 'd', 'e'],
      groups: {
        g: { id: 'g', name: 'G', color: 'sky', collapsed: false },
        h: { id: 'h', name: 'H', color: 'rose', collapsed: false },
      },
      activeTabId: 'a',
    });
  });
  afterEach(() => delete window.webkit);
  const order = () => store.getState().tabOrder.map((id) => `${id}${store.getState().tabs[id].groupId ?? ''}`);

  it.each([
    ['a tab on a group chip joins the group at its end', 'a', { type: 'group', groupId: 'g' }, ['bg', 'cg', 'ag', 'd', 'eh']],
    ['a group on a group chip changes nothing', 'g', { type: 'group', groupId: 'h' }, ['a', 'bg', 'cg', 'd', 'eh']],
    ['a tab after another', 'a', { type: 'between', overId: 'd', before: false }, ['bg', 'cg', 'd', 'a', 'eh']],
    ['a group before a tab', 'g', { type: 'between', overId: 'a', before: true }, ['bg', 'cg', 'a', 'd', 'eh']],
    ['a group after the last tab', 'g', { type: 'between', overId: 'e', before: false }, ['a', 'd', 'eh', 'bg', 'cg']],
    ['no target', 'a', null, ['a', 'bg', 'cg', 'd', 'eh']],
    ['an unknown target tab', 'a', { type: 'between', overId: 'zz', before: true }, ['a', 'bg', 'cg', 'd', 'eh']],
  ])('%s', (_, id, target, want) => {
    dropDraggedItem(id, target, store);
    expect(order()).toEqual(want);
  });

  it('keeps a dragged group from its own tabs', () => {
    expect([...groupMemberSet('g', store.getState())]).toEqual(['b', 'c']);
    expect(groupMemberSet('a', store.getState())).toBeNull();
  });
});

it.each([
  ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15', true],
  ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15', false],
  [undefined, false],
])('takes %s for a Mac: %s', (ua, mac) => {
  expect(isMacUserAgent(ua)).toBe(mac);
});
