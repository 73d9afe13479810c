// What a row of the downloads page shows of a `DownloadEntry`.
import { hostOf } from './address.js';
import { monthDay, sameLocalDay } from './page-format.js';

// The text after the last "/" and, of that, after the last "\".
export function downloadFileName(path) {
  const p = String(path ?? '');
  const afterSlash = p.slice(p.lastIndexOf('/') + 1);
  return afterSlash.slice(afterSlash.lastIndexOf('\\') + 1);
}

// "progress", "done" or "failed".
export function downloadState(entry) {
  if (entry.inProgress) return 'progress';
  return entry.success === true ? 'done' : 'failed';
}

// The host of the download's address and its state suffix.
export function downloadSubline(entry) {
  const state = downloadState(entry);
  const suffix = state === 'progress' ? ' · downloading...' : state === 'failed' ? ' · failed' : '';
  return `${hostOf(entry.url)}${suffix}`;
}

// The hour and minute when it started today, else the short month and day.
export function downloadStartLabel(startedAt, now = Date.now(), locale = undefined) {
  const d = new Date(Number(startedAt));
  if (Number.isNaN(d.getTime())) return '';
  if (sameLocalDay(d, now)) return d.toLocaleTimeString(locale, { hour: '2-digit', minute: '2-digit' });
  return monthDay(d, locale);
}
