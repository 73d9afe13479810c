// The opt-in daily usage report: anonymous counters posted at most once a day.
import { invoke, isDesktopShell } from '../lib/shell-bridge.js';
import { readLocal, writeLocal } from '../lib/local-store.js';
import { reportOnce } from '../lib/fallback.js';
import { APP_VERSION } from '../lib/version.js';
import { settingsStore } from '../state/settings-store.js';
import { researchProjectCount } from '../state/research-store.js';
import { readStatCounters } from './stat-counters.js';

export const INSTALL_ID_KEY = 'ombrix-install-id';
export const LAST_REPORT_KEY = 'ombrix-stats-last-report';
export const REPORT_INTERVAL_MS = 86_400_000;

export function osOf(userAgent) {
  const ua = String(userAgent ?? '');
  if (ua.includes('Mac')) return 'macos';
  if (ua.includes('Win')) return 'windows';
  if (ua.includes('Linux')) return 'linux';
  return '';
}

function installId() {
  let id = readLocal(INSTALL_ID_KEY);
  if (!id) {
    id = crypto.randomUUID();
    writeLocal(INSTALL_ID_KEY, id);
  }
  return id;
}

export async function sendUsageReport(now = Date.now()) {
  if (!isDesktopShell() || !settingsStore.getState().shareStats) return;
  const last = Number(readLocal(LAST_REPORT_KEY));
  if (Number.isFinite(last) && last > 0 && now - last < REPORT_INTERVAL_MS) return;
  const counters = readStatCounters();
  let trackers = 0;
  try {
    const n = await invoke('blocked_tracker_count', {});
    trackers = Number.isFinite(n) ? n : 0;
  } catch {
    trackers = 0;
  }
  const payload = {
    id: installId(),
    version: APP_VERSION,
    os: osOf(globalThis.navigator?.userAgent),
    tabs: counters.tabsOpened,
    suspended: counters.tabsSuspended,
    trackers,
    memSaved: counters.tabsSuspended * 150,
    projects: researchProjectCount(),
  };
  try {
    await invoke('report_browser_stats', { payload });
    writeLocal(LAST_REPORT_KEY, String(Date.now()));
  } catch (e) {
    reportOnce('stats report failed', e);
  }
}
