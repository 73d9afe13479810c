// Number, hour, day and age texts shared by the internal pages.

export const WEEKDAYS_SHORT = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];
export const WEEKDAYS_LONG = ['Sunday', 'Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday'];

// A count in the user's locale with grouping separators.
export function formatCount(n, locale = undefined) {
  const v = Number(n);
  return (Number.isFinite(v) ? v : 0).toLocaleString(locale);
}

// The twelve-hour label of an hour of the day: 0 gives "12 AM", 13 "1 PM";
// anything that is not an hour from 0 to 23 gives "-".
export function hourLabel(hour) {
  if (!Number.isInteger(hour) || hour < 0 || hour > 23) return '-';
  return `${hour % 12 === 0 ? 12 : hour % 12} ${hour < 12 ? 'AM' : 'PM'}`;
}

// The shell's calendar day text "YYYY-MM-DD" as local midnight of that day;
// null for any other text. The day is taken as written, never recomputed from a time.
export function localDay(text) {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(text ?? ''));
  if (!m) return null;
  const d = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  return Number.isNaN(d.getTime()) ? null : d;
}

// "Jan 5" in the user's locale: the short month and the day of month.
export function monthDay(date, locale = undefined) {
  return date.toLocaleDateString(locale, { month: 'short', day: 'numeric' });
}

// A shell day text as its short month and day; the text itself when it is not a day.
export function dayLabel(text, locale = undefined) {
  const d = localDay(text);
  return d ? monthDay(d, locale) : String(text ?? '');
}

// How long ago `t` (epoch ms) was: empty without a time, then "just now",
// "Nm ago", "Nh ago" or "Nd ago", each rounded down.
export function relativeAge(t, now = Date.now()) {
  if (t === null || t === undefined || !Number.isFinite(Number(t))) return '';
  const m = Math.floor((now - Number(t)) / 60_000);
  if (m < 1) return 'just now';
  if (m < 60) return `${m}m ago`;
  const h = Math.floor(m / 60);
  if (h < 24) return `${h}h ago`;
  return `${Math.floor(h / 24)}d ago`;
}

// Whether two times fall on the same local calendar day.
export function sameLocalDay(a, b) {
  const x = new Date(a);
  const y = new Date(b);
  return x.getFullYear() === y.getFullYear() && x.getMonth() === y.getMonth() && x.getDate() === y.getDate();
}
