// The window's saved session: its tab list under the window label in the
// shell's store, restored at start-up and kept up to date by a debounced save.
import { storageCommands } from '../lib/storage.js';
import { reportOnce } from '../lib/fallback.js';
import { browserStore } from './browserStore/index.js';
import { CLOSED_TABS_KEPT } from './browserStore/tab-actions.js';

export const AUTOSAVE_DELAY_MS = 400;

let restoring = false;

// A saved text is usable when it is a JSON object whose tabs and groups are lists.
export function parseSession(text) {
  if (typeof text !== 'string' || text === '') return null;
  try {
    const s = JSON.parse(text);
    if (s && typeof s === 'object' && Array.isArray(s.tabs) && Array.isArray(s.groups)) return s;
  } catch {
    // Not JSON: unusable.
  }
  return null;
}

export function sessionText(state) {
  const tabs = [];
  for (const id of state.tabOrder) {
    const t = state.tabs[id];
    if (!t || t.incognito) continue;
    tabs.push({
      id: t.id,
      url: t.url,
      title: t.title,
      favicon: t.favicon ?? null,
      pinned: !!t.pinned,
      muted: !!t.muted,
      groupId: t.groupId ?? null,
    });
  }
  const saved = new Set(tabs.map((t) => t.id));
  const activeTabId = saved.has(state.activeTabId) ? state.activeTabId : (tabs[0]?.id ?? null);
  const used = new Set(tabs.map((t) => t.groupId).filter((g) => g !== null));
  const groups = Object.values(state.groups ?? {}).filter((g) => used.has(g.id));
  const closedTabs = (state.closedTabs ?? []).slice(-CLOSED_TABS_KEPT);
  return JSON.stringify({ tabs, groups, activeTabId, closedTabs });
}

function applySession(session) {
  restoring = true;
  try {
    browserStore.getState().applySession(session);
  } finally {
    restoring = false;
  }
}

// Restores the window's session; true when a session with tabs was applied.
export async function restoreSession(label) {
  if (label === 'main') {
    const boot = await storageCommands.sessionBootstrap();
    const data = boot?.data;
    let restored = false;
    if (typeof data === 'string' && data !== '') {
      const s = parseSession(data);
      if (s === null) storageCommands.sessionSave('main', '').catch(() => {});
      else if (s.tabs.length > 0) {
        applySession(s);
        restored = true;
      }
    }
    const orphans = Number(boot?.orphan_count);
    if (Number.isFinite(orphans) && orphans > 0) browserStore.setState({ restorableWindows: orphans });
    return restored;
  }
  const s = parseSession(await storageCommands.sessionClaimOrphan(label));
  if (s === null || s.tabs.length === 0) return false;
  applySession(s);
  return true;
}

// Saves the window's session 400 ms after the tab list last changed.
export function startAutosave(label) {
  let lastText = '';
  let timer = null;
  let stopped = false;
  const save = () => {
    timer = null;
    if (stopped || restoring) return;
    const text = sessionText(browserStore.getState());
    if (text === lastText) return;
    lastText = text;
    storageCommands.sessionSave(label, text).catch((e) => reportOnce('session save failed', e));
  };
  const unsubscribe = browserStore.subscribe(() => {
    if (restoring || stopped) return;
    clearTimeout(timer);
    timer = setTimeout(save, AUTOSAVE_DELAY_MS);
  });
  return {
    flush() {
      clearTimeout(timer);
      save();
    },
    stop() {
      stopped = true;
      clearTimeout(timer);
      unsubscribe();
    },
  };
}
