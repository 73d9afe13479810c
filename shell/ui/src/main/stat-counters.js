// Counters of the usage report, kept in local storage: raised by one,
// read-modify-write, never reset.
import { readLocal, writeLocal } from '../lib/local-store.js';

export const STAT_COUNTERS_KEY = 'ombrix-stat-counters';

function count(v) {
  return Number.isFinite(v) && v >= 0 ? Math.floor(v) : 0;
}

export function readStatCounters() {
  let stored = null;
  try {
    stored = JSON.parse(readLocal(STAT_COUNTERS_KEY) ?? 'null');
  } catch {
    stored = null;
  }
  const s = stored !== null && typeof stored === 'object' ? stored : {};
  return { tabsOpened: count(s.tabsOpened), tabsSuspended: count(s.tabsSuspended) };
}

export function bumpStatCounter(name) {
  const c = readStatCounters();
  if (!(name in c)) return;
  c[name] += 1;
  writeLocal(STAT_COUNTERS_KEY, JSON.stringify(c));
}
