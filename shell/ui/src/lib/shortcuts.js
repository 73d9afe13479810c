// Commands that do not come from a click on the chrome's own controls: the
// shell's application menu (its items arrive as the shell event
// "menu-action") and keys pressed while the chrome's web view has the focus.
// Both end in the same store actions, window events or commands. Keys typed
// inside a tab's web view never reach this document (a native view keeps its
// own focus); they come back through the menu's accelerators, which is why
// every shortcut listed here also sits on a menu entry of `APP_MENU`.
import { invoke, isDesktopShell, listen } from './shell-bridge.js';
import { browserStore } from '../state/browserStore/index.js';
import { uiStore } from '../state/ui-store.js';
import { readerStore } from '../state/reader-store.js';
import { IS_MAC } from '../components/tabs/platform.js';

export const FOCUS_OMNIBOX_EVENT = 'ombrix:focus-omnibox';
export const COMMAND_PALETTE_EVENT = 'ombrix:command-palette';
export const FIND_EVENT = 'ombrix:find';
export const TOGGLE_BOOKMARK_EVENT = 'ombrix:toggle-bookmark';
export const MENU_ACTION_EVENT = 'menu-action';


// The ordered list the user is shown, as [keys, action] pairs. "Ctrl" stands
// for the primary modifier and reads "Cmd" on a Mac, except in the two tab
// cycling keys, which are the control key everywhere.
const SHORTCUT_ROWS = [
  ['Ctrl+T', 'New tab'],
  ['Ctrl+N', 'New window'],
  ['Ctrl+Shift+T', 'Reopen closed tab'],
  ['Ctrl+Shift+P', 'New private tab'],
  ['Ctrl+W', 'Close tab'],
  ['Ctrl+L', 'Focus address bar'],
  ['Ctrl+K', 'Command palette'],
  ['Ctrl+R', 'Reload page'],
  ['Ctrl+1-8', 'Jump to tab'],
  ['Ctrl+9', 'Last tab'],
  ['Ctrl+Tab', 'Next tab'],
  ['Ctrl+Shift+Tab', 'Previous tab'],
  ['Ctrl+Shift+B', 'Toggle vertical tabs'],
  ['Ctrl+Shift+G', 'Group active tab'],
  ['Ctrl+D', 'Bookmark this page'],
  ['Ctrl+F', 'Find in page'],
  ['Ctrl+Shift+R', 'Reader mode'],
  ['Ctrl+Y', 'History'],
  ['Ctrl+Shift+O', 'Bookmarks'],
  ['Ctrl+Shift+J', 'Downloads'],
  ['Ctrl+,', 'Settings'],
  ['Ctrl+= / Ctrl+-', 'Zoom in / out'],
  ['Ctrl+0', 'Reset zoom'],
  ['Ctrl+[ / Ctrl+←', 'Back'],
  ['Ctrl+] / Ctrl+→', 'Forward'],
];

const CONTROL_ONLY = new Set(['Ctrl+Tab', 'Ctrl+Shift+Tab']);

export function shortcutList(isMac) {
  if (!isMac) return SHORTCUT_ROWS.map(([keys, action]) => [keys, action]);
  return SHORTCUT_ROWS.map(([keys, action]) => [
    keys
      .split(' / ')
      .map((k) => (CONTROL_ONLY.has(k) ? k : k.replace(/^Ctrl\+/, 'Cmd+')))
      .join(' / '),
    action,
  ]);
}

export const SHORTCUTS = shortcutList(IS_MAC);

// The application menu's entries that carry accelerators: the identifier the
// shell sends as "menu-action" and the accelerators, "CmdOrCtrl" being the
// primary modifier. The shell's menu binds the same keys (its own table).
export const APP_MENU = [
  { id: 'new-tab', label: 'New Tab', accelerators: ['CmdOrCtrl+T'] },
  { id: 'new-window', label: 'New Window', accelerators: ['CmdOrCtrl+N'] },
  { id: 'new-private-tab', label: 'New Private Tab', accelerators: ['CmdOrCtrl+Shift+P'] },
  { id: 'reopen-tab', label: 'Reopen Closed Tab', accelerators: ['CmdOrCtrl+Shift+T'] },
  { id: 'open-file', label: 'Open File…', accelerators: ['CmdOrCtrl+O'] },
  { id: 'close-tab', label: 'Close Tab', accelerators: ['CmdOrCtrl+W'] },
  { id: 'location', label: 'Open Location', accelerators: ['CmdOrCtrl+L'] },
  { id: 'palette', label: 'Command Palette', accelerators: ['CmdOrCtrl+K'] },
  { id: 'find', label: 'Find in Page', accelerators: ['CmdOrCtrl+F'] },
  { id: 'reload', label: 'Reload', accelerators: ['CmdOrCtrl+R'] },
  { id: 'reader', label: 'Reader Mode', accelerators: ['CmdOrCtrl+Shift+R'] },
  { id: 'zoom-in', label: 'Zoom In', accelerators: ['CmdOrCtrl+=', 'CmdOrCtrl+Plus'] },
  { id: 'zoom-out', label: 'Zoom Out', accelerators: ['CmdOrCtrl+-'] },
  { id: 'zoom-reset', label: 'Actual Size', accelerators: ['CmdOrCtrl+0'] },
  { id: 'vertical-tabs', label: 'Vertical Tabs', accelerators: ['CmdOrCtrl+Shift+B'] },
  { id: 'back', label: 'Back', accelerators: ['CmdOrCtrl+[', 'CmdOrCtrl+Left'] },
  { id: 'forward', label: 'Forward', accelerators: ['CmdOrCtrl+]', 'CmdOrCtrl+Right'] },
  { id: 'history', label: 'History', accelerators: ['CmdOrCtrl+Y'] },
  { id: 'bookmark', label: 'Bookmark This Page', accelerators: ['CmdOrCtrl+D'] },
  { id: 'bookmarks', label: 'Bookmarks', accelerators: ['CmdOrCtrl+Shift+O'] },
  { id: 'downloads', label: 'Downloads', accelerators: ['CmdOrCtrl+Shift+J'] },
  { id: 'settings', label: 'Settings', accelerators: ['CmdOrCtrl+,'] },
  { id: 'next-tab', label: 'Next Tab', accelerators: ['Ctrl+Tab'] },
  { id: 'prev-tab', label: 'Previous Tab', accelerators: ['Ctrl+Shift+Tab'] },
  { id: 'group', label: 'Group Active Tab', accelerators: ['CmdOrCtrl+Shift+G'] },
  ...[1, 2, 3, 4, 5, 6, 7, 8].map((n) => ({ id: `tab-${n}`, label: `Tab ${n}`, accelerators: [`CmdOrCtrl+${n}`] })),
  { id: 'tab-last', label: 'Last Tab', accelerators: ['CmdOrCtrl+9'] },
  { id: 'memory', label: 'Memory', accelerators: [] },
  { id: 'research', label: 'Research', accelerators: [] },
];

const dispatch = (name) => window.dispatchEvent(new CustomEvent(name));

// A new browser window from the shell; its answer is not waited for.
export function openNewWindow() {
  if (isDesktopShell()) invoke('create_browser_window', {}).catch(() => {});
}
export const focusOmnibox = () => dispatch(FOCUS_OMNIBOX_EVENT);
export const openCommandPalette = () => dispatch(COMMAND_PALETTE_EVENT);
export const openFind = () => dispatch(FIND_EVENT);
const toggleBookmark = () => dispatch(TOGGLE_BOOKMARK_EVENT);

// A file URL for a chosen path: "file://" and the path's segments, each
// percent-encoded as a URI component (RFC 8089). A Windows path ("C:\a\b")
// has its backslashes read as separators and keeps its drive letter bare,
// giving "file:///C:/a/b".
export function fileUrlOf(path) {
  let p = String(path);
  if (/^[A-Za-z]:[\\/]/.test(p)) p = `/${p.replace(/\\/g, '/')}`;
  const segments = p.split('/');
  return `file://${segments.map((s, i) => (i === 1 && /^[A-Za-z]:$/.test(s) ? s : encodeURIComponent(s))).join('/')}`;
}

export const OPEN_FILE_FILTERS = [
  {
    name: 'Web & documents',
    extensions: ['pdf', 'html', 'htm', 'css', 'svg', 'txt', 'md', 'json', 'xml', 'png', 'jpg', 'jpeg', 'gif', 'webp'],
  },
  { name: 'All files', extensions: ['*'] },
];

export async function openFileDialog(store = browserStore) {
  if (!isDesktopShell()) return;
  try {
    const answer = await invoke('plugin:dialog|open', { options: { multiple: false, filters: OPEN_FILE_FILTERS } });
    const path = Array.isArray(answer) ? answer[0] : answer;
    if (typeof path !== 'string' || path === '') return;
    store.getState().openTab({ url: fileUrlOf(path) });
  } catch (e) {
    console.error('open file failed', e);
  }
}

// The group action of the menu and of the key: the active tab alone in a
// new group, when it is in none and not pinned.
function groupActiveTab(s) {
  const tab = s.tabs[s.activeTabId];
  if (tab && !tab.groupId && !tab.pinned) s.createGroup([tab.id]);
}

// "1" to "8" pick that position of the tab order, "9" the last tab.
function jumpToTab(s, n) {
  const id = n === 9 ? s.tabOrder[s.tabOrder.length - 1] : s.tabOrder[n - 1];
  if (id !== undefined && s.tabs[id]) s.activateTab(id);
}

// The reader toggle; `stores.reader` is the reader store (tests pass their own).
function toggleReader(stores) {
  stores.reader?.getState().toggle();
}

function onActiveTab(s, fn) {
  const id = s.activeTabId;
  if (id !== null && id !== undefined && s.tabs[id]) fn(id);
}

const defaultStores = () => ({ browser: browserStore, ui: uiStore, reader: readerStore });

// One identifier of the shell's menu; unknown identifiers do nothing.
export function runMenuAction(id, stores = defaultStores()) {
  const s = stores.browser.getState();
  const ui = stores.ui.getState();
  const tabMatch = /^tab-([1-8])$/.exec(id ?? '');
  if (tabMatch) return jumpToTab(s, Number(tabMatch[1]));
  switch (id) {
    case 'new-tab':
      return void s.openTab();
    case 'new-private-tab':
      return void s.openTab({ incognito: true });
    case 'new-window':
      return openNewWindow();
    case 'reopen-tab':
      return s.reopenClosedTab();
    case 'close-tab':
      return onActiveTab(s, (t) => s.closeTab(t));
    case 'reload':
      return onActiveTab(s, (t) => s.reloadTab(t));
    case 'reader':
      return toggleReader(stores);
    case 'zoom-in':
    case 'zoom-out':
    case 'zoom-reset':
      return onActiveTab(s, (t) => s.zoomTab(t, id.slice(5)));
    case 'find':
      return openFind();
    case 'location':
      return focusOmnibox();
    case 'palette':
      return openCommandPalette();
    case 'vertical-tabs':
      return ui.setVerticalTabs(!ui.verticalTabs);
    case 'back':
      return onActiveTab(s, (t) => s.goBack(t));
    case 'forward':
      return onActiveTab(s, (t) => s.goForward(t));
    case 'history':
    case 'bookmarks':
    case 'downloads':
    case 'memory':
    case 'research':
      return void s.openTab({ url: `ombrix://${id}` });
    case 'bookmark':
      return toggleBookmark();
    case 'settings':
      return ui.setSettingsOpen(true);
    case 'next-tab':
      return s.activateNextTab(1);
    case 'prev-tab':
      return s.activateNextTab(-1);
    case 'group':
      return groupActiveTab(s);
    case 'tab-last':
      return jumpToTab(s, 9);
    case 'open-file':
      return void openFileDialog(stores.browser);
    default:
  }
}

// The menu action a key press stands for, or null when the chrome lets the
// key through. `isMac` picks the primary modifier: the meta key on a Mac,
// the control key elsewhere; the tab cycling keys are the control key on
// every platform. Ctrl+N, Ctrl+O and Ctrl+Shift+J are left to the shell's
// menu accelerators.
export function shortcutAction(e, isMac = IS_MAC) {
  const key = String(e.key ?? '').toLowerCase();
  if (e.ctrlKey && key === 'tab') return e.shiftKey ? 'prev-tab' : 'next-tab';
  if (!(isMac ? e.metaKey : e.ctrlKey)) return null;
  const shift = !!e.shiftKey;
  switch (key) {
    case 't':
      return shift ? 'reopen-tab' : 'new-tab';
    case 'p':
      return shift ? 'new-private-tab' : null;
    case 'w':
      return shift ? null : 'close-tab';
    case 'l':
      return 'location';
    case 'k':
      return 'palette';
    case 'r':
      return shift ? 'reader' : 'reload';
    case 'f':
      return shift ? null : 'find';
    case 'b':
      return shift ? 'vertical-tabs' : null;
    case 'g':
      return shift ? 'group' : null;
    case 'd':
      return shift ? null : 'bookmark';
    case 'y':
      return 'history';
    case 'o':
      return shift ? 'bookmarks' : null;
    case ',':
      return 'settings';
    case '=':
    case '+':
      return 'zoom-in';
    case '-':
      return 'zoom-out';
    case '0':
      return 'zoom-reset';
    case '[':
    case 'arrowleft':
      return 'back';
    case ']':
    case 'arrowright':
      return 'forward';
    case '9':
      return 'tab-last';
    default:
      return /^[1-8]$/.test(key) ? `tab-${key}` : null;
  }
}

// Keys whose row acts only with an active tab: without one the key is let through.
const NEEDS_ACTIVE_TAB = new Set(['close-tab', 'group', 'zoom-in', 'zoom-out', 'zoom-reset', 'back', 'forward']);

// Handles one keydown of the chrome's window: true when it was consumed.
export function handleShortcutKey(e, stores = defaultStores(), isMac = IS_MAC) {
  const action = shortcutAction(e, isMac);
  if (action === null) return false;
  const s = stores.browser.getState();
  if (NEEDS_ACTIVE_TAB.has(action) && !s.tabs[s.activeTabId]) return false;
  e.preventDefault?.();
  runMenuAction(action, stores);
  return true;
}

let installed = false;

// Once per chrome document: the shell menu's actions and the window's keys.
export function installShortcuts() {
  if (installed) return;
  installed = true;
  if (isDesktopShell())
    listen(MENU_ACTION_EVENT, (id) => runMenuAction(typeof id === 'string' ? id : '')).catch((e) =>
      console.warn('menu actions not delivered', e),
    );
  window.addEventListener('keydown', (e) => handleShortcutKey(e));
}
