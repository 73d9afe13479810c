import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell } from './fake-shell.js';
import {
  APP_MENU,
  COMMAND_PALETTE_EVENT,
  FIND_EVENT,
  FOCUS_OMNIBOX_EVENT,
  TOGGLE_BOOKMARK_EVENT,
  fileUrlOf,
  handleShortcutKey,
  openFileDialog,
  runMenuAction,
  shortcutAction,
  shortcutList,
} from '../src/lib/shortcuts.js';

const ACTIONS = [
  'openTab',
  'reopenClosedTab',
  'closeTab',
  'reloadTab',
  'zoomTab',
  'goBack',
  'goForward',
  'activateNextTab',
  'activateTab',
  'createGroup',
];

// Stores whose actions only record their calls.
function fakeStores({ tabs = ['a', 'b', 'c'], active = 'a', extra = {}, vertical = false } = {}) {
  const log = [];
  const state = { tabs: {}, tabOrder: [...tabs], activeTabId: active };
  for (const id of tabs) state.tabs[id] = { id, groupId: null, pinned: false, ...(extra[id] ?? {}) };
  for (const name of ACTIONS) state[name] = (...args) => log.push([name, ...args]);
  const ui = {
    verticalTabs: vertical,
    setVerticalTabs: (v) => log.push(['setVerticalTabs', v]),
    setSettingsOpen: (v) => log.push(['setSettingsOpen', v]),
  };
  const reader = { getState: () => ({ toggle: () => log.push(['readerToggle']) }) };
  return { log, stores: { browser: { getState: () => state }, ui: { getState: () => ui }, reader } };
}

let events;
let calls;
const record = (e) => events.push(e.type);
beforeEach(() => {
  events = [];
  calls = installFakeShell({ 'plugin:dialog|open': () => '/home/me/My Page#1.html' });
  for (const name of [FOCUS_OMNIBOX_EVENT, COMMAND_PALETTE_EVENT, FIND_EVENT, TOGGLE_BOOKMARK_EVENT])
    window.addEventListener(name, record);
});
afterEach(() => {
  for (const name of [FOCUS_OMNIBOX_EVENT, COMMAND_PALETTE_EVENT, FIND_EVENT, TOGGLE_BOOKMARK_EVENT])
    window.removeEventListener(name, record);
  delete window.webkit;
});

describe('runMenuAction', () => {
  it.each([
    ['new-tab', [['openTab']]],
    ['new-private-tab', [['openTab', { incognito: true }]]],
    ['reopen-tab', [['reopenClosedTab']]],
    ['close-tab', [['closeTab', 'a']]],
    ['reload', [['reloadTab', 'a']]],
    ['reader', [['readerToggle']]],
    ['zoom-in', [['zoomTab', 'a', 'in']]],
    ['zoom-out', [['zoomTab', 'a', 'out']]],
    ['zoom-reset', [['zoomTab', 'a', 'reset']]],
    ['vertical-tabs', [['setVerticalTabs', true]]],
    ['back', [['goBack', 'a']]],
    ['forward', [['goForward', 'a']]],
    ['history', [['openTab', { url: 'ombrix://history' }]]],
    ['bookmarks', [['openTab', { url: 'ombrix://bookmarks' }]]],
    ['downloads', [['openTab', { url: 'ombrix://downloads' }]]],
    ['memory', [['openTab', { url: 'ombrix://memory' }]]],
    ['research', [['openTab', { url: 'ombrix://research' }]]],
    ['settings', [['setSettingsOpen', true]]],
    ['next-tab', [['activateNextTab', 1]]],
    ['prev-tab', [['activateNextTab', -1]]],
    ['group', [['createGroup', ['a']]]],
    ['tab-2', [['activateTab', 'b']]],
    ['tab-5', []],
    ['tab-last', [['activateTab', 'c']]],
    ['no-such-action', []],
  ])('%s', (id, expected) => {
    const { log, stores } = fakeStores();
    runMenuAction(id, stores);
    expect(log).toEqual(expected);
  });

  it.each([
    ['location', FOCUS_OMNIBOX_EVENT],
    ['palette', COMMAND_PALETTE_EVENT],
    ['find', FIND_EVENT],
    ['bookmark', TOGGLE_BOOKMARK_EVENT],
  ])('%s dispatches its window event', (id, event) => {
    const { log, stores } = fakeStores();
    runMenuAction(id, stores);
    expect(events).toEqual([event]);
    expect(log).toEqual([]);
  });

  it('asks the shell for a new window without waiting for it', () => {
    const { stores } = fakeStores();
    runMenuAction('new-window', stores);
    expect(calls.map((c) => c.cmd)).toEqual(['create_browser_window']);
  });

  it('does nothing that needs an active tab without one, and groups only a free tab', () => {
    const none = fakeStores({ active: null });
    for (const id of ['close-tab', 'reload', 'zoom-in', 'back', 'forward', 'group']) runMenuAction(id, none.stores);
    expect(none.log).toEqual([]);
    for (const extra of [{ a: { pinned: true } }, { a: { groupId: 'g' } }]) {
      const { log, stores } = fakeStores({ extra });
      runMenuAction('group', stores);
      expect(log).toEqual([]);
    }
  });

  it('opens the chosen file in a new tab, and nothing when the chooser is cancelled', async () => {
    const { log, stores } = fakeStores();
    runMenuAction('open-file', stores);
    await new Promise((r) => setTimeout(r, 0));
    const dialog = calls.find((c) => c.cmd === 'plugin:dialog|open');
    expect(dialog.args.options.multiple).toBe(false);
    expect(dialog.args.options.filters.map((f) => f.name)).toEqual(['Web & documents', 'All files']);
    expect(log).toEqual([['openTab', { url: 'file:///home/me/My%20Page%231.html' }]]);

    for (const answer of [null, [], ['/a/b.html', '/c.html']]) {
      installFakeShell({ 'plugin:dialog|open': () => answer });
      const run = fakeStores();
      await openFileDialog(run.stores.browser);
      expect(run.log).toEqual(answer?.length ? [['openTab', { url: 'file:///a/b.html' }]] : []);
    }
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    installFakeShell({ 'plugin:dialog|open': new Error('no portal') });
    await openFileDialog(fakeStores().stores.browser);
    expect(errors).toHaveBeenCalledWith('open file failed', expect.any(Error));
    errors.mockRestore();
  });

  it('writes file URLs segment by segment', () => {
    expect(fileUrlOf('/tmp/a b/c?.html')).toBe('file:///tmp/a%20b/c%3F.html');
    expect(fileUrlOf('C:\\Users\\me\\page.html')).toBe('file:///C:/Users/me/page.html');
  });
});

describe('the key handler', () => {
  const key = (k, mods = '') => ({
    key: k,
    ctrlKey: mods.includes('c'),
    shiftKey: mods.includes('s'),
    metaKey: mods.includes('m'),
    altKey: false,
  });

  it.each([
    [key('t', 'c'), 'new-tab'],
    [key('T', 'cs'), 'reopen-tab'],
    [key('P', 'cs'), 'new-private-tab'],
    [key('p', 'c'), null],
    [key('w', 'c'), 'close-tab'],
    [key('W', 'cs'), null],
    [key('l', 'c'), 'location'],
    [key('k', 'c'), 'palette'],
    [key('r', 'c'), 'reload'],
    [key('R', 'cs'), 'reader'],
    [key('f', 'c'), 'find'],
    [key('F', 'cs'), null],
    [key('B', 'cs'), 'vertical-tabs'],
    [key('g', 'c'), null],
    [key('G', 'cs'), 'group'],
    [key('d', 'c'), 'bookmark'],
    [key('y', 'c'), 'history'],
    [key('O', 'cs'), 'bookmarks'],
    [key('o', 'c'), null],
    [key('n', 'c'), null],
    [key('J', 'cs'), null],
    [key(',', 'c'), 'settings'],
    [key('=', 'c'), 'zoom-in'],
    [key('+', 'cs'), 'zoom-in'],
    [key('-', 'c'), 'zoom-out'],
    [key('0', 'c'), 'zoom-reset'],
    [key('[', 'c'), 'back'],
    [key('ArrowLeft', 'c'), 'back'],
    [key(']', 'c'), 'forward'],
    [key('ArrowRight', 'c'), 'forward'],
    [key('1', 'c'), 'tab-1'],
    [key('8', 'c'), 'tab-8'],
    [key('9', 'c'), 'tab-last'],
    [key('Tab', 'c'), 'next-tab'],
    [key('Tab', 'cs'), 'prev-tab'],
    [key('t'), null],
    [key('t', 'm'), null],
  ])('%o -> %s off a Mac', (e, action) => {
    expect(shortcutAction(e, false)).toBe(action);
  });

  it('takes the meta key as the modifier on a Mac, while Ctrl+Tab still cycles', () => {
    expect(shortcutAction(key('r', 'm'), true)).toBe('reload');
    expect(shortcutAction(key('r', 'c'), true)).toBe(null);
    expect(shortcutAction(key('Tab', 'c'), true)).toBe('next-tab');
    expect(shortcutAction(key('Tab', 'm'), true)).toBe(null);
  });

  const press = (e, stores) => {
    const event = { ...e, prevented: false, preventDefault() { this.prevented = true; } };
    const consumed = handleShortcutKey(event, stores, false);
    return { consumed, prevented: event.prevented };
  };

  it('consumes the keys it acts on, and lets a key through whose row needs a missing active tab', () => {
    const { log, stores } = fakeStores({ active: null });
    expect(press(key('w', 'c'), stores)).toEqual({ consumed: false, prevented: false });
    expect(press(key('=', 'c'), stores)).toEqual({ consumed: false, prevented: false });
    expect(press(key('Tab', 'c'), stores)).toEqual({ consumed: true, prevented: true });
    expect(press(key('r', 'c'), stores)).toEqual({ consumed: true, prevented: true });
    expect(log).toEqual([['activateNextTab', 1]]);
  });

  it('consumes Ctrl+5 with three tabs and Ctrl+Shift+G on a pinned tab, doing nothing', () => {
    const { log, stores } = fakeStores({ extra: { a: { pinned: true } } });
    expect(press(key('5', 'c'), stores).consumed).toBe(true);
    expect(press(key('G', 'cs'), stores).consumed).toBe(true);
    expect(press(key('9', 'c'), stores).consumed).toBe(true);
    expect(log).toEqual([['activateTab', 'c']]);
  });
});

// "Ctrl+= / Ctrl+-" -> ["CmdOrCtrl+=", "CmdOrCtrl+-"]; "Ctrl+1-8" -> the eight keys.
function acceleratorsOf(keys) {
  return keys.split(' / ').flatMap((k) => {
    const named = k.replace('←', 'Left').replace('→', 'Right');
    const primary = named === 'Ctrl+Tab' || named === 'Ctrl+Shift+Tab' ? named : named.replace(/^Ctrl\+/, 'CmdOrCtrl+');
    const range = /^(.*\+)(\d)-(\d)$/.exec(primary);
    if (!range) return [primary];
    const out = [];
    for (let n = Number(range[2]); n <= Number(range[3]); n += 1) out.push(`${range[1]}${n}`);
    return out;
  });
}

describe('the shortcut table', () => {
  it('lists every shortcut on an entry of the application menu, and that entry does what the key does', () => {
    const byAccelerator = new Map(APP_MENU.flatMap((m) => m.accelerators.map((a) => [a, m.id])));
    const missing = shortcutList(false)
      .flatMap(([keys]) => acceleratorsOf(keys))
      .filter((a) => !byAccelerator.has(a));
    expect(missing).toEqual([]);
    // Where the chrome handles the key itself, it runs the same action as the menu entry.
    for (const [accel, id] of byAccelerator) {
      const parts = accel.split('+');
      const k = parts.at(-1) === 'Plus' ? '+' : parts.at(-1).replace(/^(Left|Right)$/, 'Arrow$1');
      const e = { key: k, ctrlKey: true, shiftKey: parts.includes('Shift'), metaKey: false };
      const action = shortcutAction(e, false);
      if (action !== null) expect([accel, action]).toEqual([accel, id]);
    }
  });

  it('binds in the shell the same keys to the same menu actions', () => {
    const source = readFileSync(resolve(import.meta.dirname, '../../src/host/src/menu_accelerators.cpp'), 'utf8');
    const KEYSYM = { equal: '=', plus: 'Plus', minus: '-', comma: ',', bracketleft: '[', bracketright: ']' };
    const shell = [...source.matchAll(/MenuAccelerator\{"([^"]+)", (true|false), "([^"]+)"\}/g)].map(([, key, shift, id]) => {
      const name = KEYSYM[key] ?? (key.length === 1 ? key.toUpperCase() : key);
      const primary = name === 'Tab' ? 'Ctrl' : 'CmdOrCtrl';
      // Shift with "+" is the same key as "+" on layouts where "+" is shifted.
      const withShift = shift === 'true' && name !== 'Plus';
      return `${id} ${primary}+${withShift ? 'Shift+' : ''}${name}`;
    });
    const chrome = APP_MENU.flatMap((m) => m.accelerators.map((a) => `${m.id} ${a}`));
    console.log(JSON.stringify([[...new Set(shell)].filter((x) => !chrome.includes(x)), chrome.filter((x) => !shell.includes(x))]));
    expect([...new Set(shell)].sort()).toEqual([...chrome].sort());
  });

  it('has unique menu identifiers and accelerators', () => {
    const ids = APP_MENU.map((m) => m.id);
    const accels = APP_MENU.flatMap((m) => m.accelerators);
    expect(new Set(ids).size).toBe(ids.length);
    expect(new Set(accels).size).toBe(accels.length);
  });

  it('reads Cmd on a Mac except for the tab cycling keys', () => {
    const mac = new Map(shortcutList(true).map(([k, a]) => [a, k]));
    expect(mac.get('New tab')).toBe('Cmd+T');
    expect(mac.get('Zoom in / out')).toBe('Cmd+= / Cmd+-');
    expect(mac.get('Next tab')).toBe('Ctrl+Tab');
    expect(mac.get('Previous tab')).toBe('Ctrl+Shift+Tab');
    expect(shortcutList(false)[0]).toEqual(['Ctrl+T', 'New tab']);
  });
});
