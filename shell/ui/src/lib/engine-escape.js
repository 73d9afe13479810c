// The hosts for which the engine view had to fall back to the standard
// renderer, and the log of those fallbacks, in the chrome's local storage
// (shared by every window). The escape set only stops automatic routing.
import { bareHostname } from './address.js';
import { readLocal, writeLocal } from './local-store.js';

export const ESCAPED_KEY = 'ombrix-engine-escaped';
export const MISSES_KEY = 'ombrix-engine-misses';

function readJson(key) {
  try {
    return JSON.parse(readLocal(key) ?? 'null');
  } catch {
    return null;
  }
}

function readEscaped() {
  const v = readJson(ESCAPED_KEY);
  return Array.isArray(v) ? v.filter((h) => typeof h === 'string') : [];
}

function readMisses() {
  const v = readJson(MISSES_KEY);
  return v !== null && typeof v === 'object' && !Array.isArray(v) ? v : {};
}

export function escapedHosts() {
  return [...readEscaped()].sort();
}

export function markEngineEscape(url, reason) {
  const host = bareHostname(url);
  if (host === '') return;
  const set = readEscaped();
  if (!set.includes(host)) set.push(host);
  writeLocal(ESCAPED_KEY, JSON.stringify(set));
  const misses = readMisses();
  const before = misses[host];
  const count = Number.isFinite(before?.count) ? before.count : 0;
  misses[host] = { count: count + 1, reason: String(reason ?? ''), at: Date.now() };
  writeLocal(MISSES_KEY, JSON.stringify(misses));
}

// The miss log as {host, count, reason, at}, newest first.
export function engineMissLog() {
  return Object.entries(readMisses())
    .filter(([, e]) => e !== null && typeof e === 'object')
    .map(([host, e]) => ({
      host,
      count: Number.isFinite(e.count) ? e.count : 0,
      reason: typeof e.reason === 'string' ? e.reason : '',
      at: Number.isFinite(e.at) ? e.at : 0,
    }))
    .sort((a, b) => b.at - a.at);
}

export function forgetEscapedHost(host) {
  const set = readEscaped();
  if (!set.includes(host)) return;
  writeLocal(ESCAPED_KEY, JSON.stringify(set.filter((h) => h !== host)));
}
