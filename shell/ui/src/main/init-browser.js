// The chrome's start in each window: the Escape bridge, the shell's events,
// the window title, "chrome-ready", then settings, permissions and the
// session, the periodic work, the usage report, the update check and the
// one-time notice about the database key.
import { emit, invoke, isDesktopShell, listen } from '../lib/shell-bridge.js';
import { initEscapeBridge } from '../lib/escape.js';
import { readLocal, writeLocal } from '../lib/local-store.js';
import { reportOnce } from '../lib/fallback.js';
import { showToast } from '../lib/toast.js';
import { currentWindowLabel, destroyWindow, setWindowTitle } from '../lib/window.js';
import { browserStore } from '../state/browserStore/index.js';
import { settingsStore } from '../state/settings-store.js';
import { permissionsStore } from '../state/permissions-store.js';
import { uiStore } from '../state/ui-store.js';
import { updateStore } from '../state/update-store.js';
import { restoreSession, startAutosave } from '../state/session.js';
import { sendUsageReport } from './usage-report.js';

export const PRODUCT_TITLE = 'Ombrix Browser';
export const KEY_FALLBACK_ACK = 'ombrix-key-fallback-ack';
export const KEY_FALLBACK_NOTICE =
  'Your data key could not be stored in the system keychain; it is protected by a file only your account can read.';
export const ADOPT_WAIT_MS = 2000;
export const SUSPEND_SWEEP_MS = 30_000;
export const AUDIBLE_POLL_MS = 2_500;

let started = false;
let cleanups = [];
let adoptedTab = false;
let autosave = null;

export function windowTitleFor(state) {
  const tab = state.tabs[state.activeTabId];
  const title = typeof tab?.title === 'string' ? tab.title : '';
  return title === '' ? PRODUCT_TITLE : `${title} - ${PRODUCT_TITLE}`;
}

function flushSession() {
  autosave?.flush();
}

function onCloseRequested() {
  flushSession();
  const close = settingsStore.getState().closeToTray ? invoke('hide_to_tray', {}) : destroyWindow();
  close.catch((e) => reportOnce('close failed', e));
}

function onUnload() {
  flushSession();
  for (const fn of cleanups) {
    try {
      fn();
    } catch {
      // One failing removal does not keep the others.
    }
  }
  cleanups = [];
  autosave = null;
  started = false;
}

function followWindowTitle() {
  let last = null;
  const apply = (state) => {
    const text = windowTitleFor(state);
    if (text === last) return;
    last = text;
    setWindowTitle(text).catch((e) => reportOnce('set_title failed', e));
  };
  apply(browserStore.getState());
  cleanups.push(browserStore.subscribe(apply));
}

function followOverlays() {
  let open = uiStore.getState().overlayCount > 0;
  cleanups.push(
    uiStore.subscribe((s) => {
      const nowOpen = s.overlayCount > 0;
      if (nowOpen === open) return;
      open = nowOpen;
      browserStore.getState().applyLayout();
    }),
  );
}

function startTimers() {
  const sweep = setInterval(() => browserStore.getState().autoSuspendSweep?.(), SUSPEND_SWEEP_MS);
  const audible = setInterval(() => browserStore.getState().pollAudible?.(), AUDIBLE_POLL_MS);
  cleanups.push(() => clearInterval(sweep), () => clearInterval(audible));
}

async function noticeKeyFallback() {
  try {
    const fallback = await invoke('db_key_is_fallback', {});
    if (fallback === true && readLocal(KEY_FALLBACK_ACK) === null) {
      writeLocal(KEY_FALLBACK_ACK, '1');
      showToast(KEY_FALLBACK_NOTICE, 'info');
    }
  } catch {
    // Without an answer there is nothing to tell.
  }
}

// Registers every listener and waits for all; when the shell refuses one, the
// ones it took are removed again and the refusal stops the start.
async function registerListeners() {
  const settled = await Promise.allSettled([
    listen('tab-event', (payload) => browserStore.getState().handleTabEvent(payload)),
    listen('tab-adopted', (payload) => {
      adoptedTab = true;
      browserStore.getState().adoptTab(payload?.meta);
    }),
    listen('new-tab', () => browserStore.getState().openTab()),
    listen('open-url', (url) => browserStore.getState().openTab({ url: typeof url === 'string' ? url : '' })),
    listen('close-requested', onCloseRequested),
  ]);
  const removals = settled.filter((r) => r.status === 'fulfilled').map((r) => r.value);
  const refused = settled.find((r) => r.status === 'rejected');
  if (refused) {
    for (const stop of removals) stop();
    throw refused.reason;
  }
  cleanups.push(...removals);
}

export async function initBrowser() {
  if (started) return;
  started = true;
  const store = browserStore.getState();
  if (!isDesktopShell()) {
    if (store.tabOrder.length === 0) store.openTab();
    return;
  }
  adoptedTab = false;
  await initEscapeBridge().catch((e) => reportOnce('escape bridge failed', e));
  // A refused registration stops the start here.
  await registerListeners();
  followWindowTitle();
  window.addEventListener('beforeunload', onUnload);
  cleanups.push(() => window.removeEventListener('beforeunload', onUnload));

  let label = 'main';
  try {
    label = await currentWindowLabel();
    await emit('chrome-ready', { window: label });
  } catch (e) {
    reportOnce('chrome-ready failed', e);
  }

  await settingsStore.getState().load();
  await permissionsStore.getState().load();

  let restored = false;
  if (settingsStore.getState().restoreSession) {
    try {
      restored = await restoreSession(label);
    } catch (e) {
      console.warn('session restore failed', e);
    }
  }
  if (!restored && browserStore.getState().tabOrder.length === 0) {
    if (label === 'main') browserStore.getState().openTab();
    else {
      const t = setTimeout(() => {
        if (!adoptedTab && browserStore.getState().tabOrder.length === 0) browserStore.getState().openTab();
      }, ADOPT_WAIT_MS);
      cleanups.push(() => clearTimeout(t));
    }
  }

  autosave = startAutosave(label);
  const saver = autosave;
  cleanups.push(() => saver.stop());
  followOverlays();
  startTimers();
  sendUsageReport();
  updateStore.getState().check();
  await noticeKeyFallback();
}
