// What the history page draws from the shell's records: the ranking
// dimensions, presets and weights of the full-text search, the clear ranges,
// and the dashboard's cards and charts from one `HistoryStats`.
import { WEEKDAYS_LONG, WEEKDAYS_SHORT, dayLabel, formatCount, hourLabel } from './page-format.js';

export const HISTORY_SEARCH_DEBOUNCE_MS = 150;
export const HISTORY_VISIT_LIMIT = 300;
export const MEMORY_SEARCH_LIMIT = 40;

export const RANKING_DIMENSIONS = [
  { key: 'relevance', label: 'Words', hint: 'How closely the page text matches' },
  { key: 'recency', label: 'Recent', hint: 'How lately you read it' },
  { key: 'engagement', label: 'Engaged', hint: 'Visits, pages you typed in, things you highlighted' },
  { key: 'affinity', label: 'Familiar', hint: 'How much of your reading lives on that site' },
];

export const DEFAULT_WEIGHTS = Object.freeze({ relevance: 0.55, recency: 0.2, engagement: 0.17, affinity: 0.08 });

export const RANKING_PRESETS = [
  { id: 'balanced', label: 'Balanced', weights: DEFAULT_WEIGHTS },
  { id: 'recent', label: 'Lately', weights: { relevance: 0.35, recency: 0.55, engagement: 0.1, affinity: 0 } },
  { id: 'engaged', label: 'Spent time on', weights: { relevance: 0.35, recency: 0.05, engagement: 0.6, affinity: 0 } },
  { id: 'exact', label: 'Exact words', weights: { relevance: 1, recency: 0, engagement: 0, affinity: 0 } },
];

// A chip is pressed while every current weight lies within this of the preset's.
export const PRESET_TOLERANCE = 0.005;

export function presetPressed(weights, preset) {
  return RANKING_DIMENSIONS.every(
    ({ key }) => Math.abs(Number(weights?.[key]) - preset.weights[key]) <= PRESET_TOLERANCE + 1e-12,
  );
}

// The weights with one dimension set from a slider's 0..100 position.
export function withSliderWeight(weights, key, position) {
  return { ...weights, [key]: Number(position) / 100 };
}

// The four segment widths of a hit's ranking bar as fractions of the bar, in
// dimension order; the sum counts as 1 when it is 0.
export function rankingSegments(dims) {
  const values = RANKING_DIMENSIONS.map(({ key }) => {
    const v = Number(dims?.[key]);
    return Number.isFinite(v) && v > 0 ? v : 0;
  });
  const sum = values.reduce((a, b) => a + b, 0) || 1;
  return RANKING_DIMENSIONS.map(({ key }, i) => ({ key, share: values[i] / sum }));
}

// The label of the dimension a hit was ranked on, or the text itself.
export function whyLabel(why) {
  return RANKING_DIMENSIONS.find((d) => d.key === why)?.label ?? String(why ?? '');
}

// The snippet as runs of plain and matched text; the shell encloses matched
// words in ‹ and ›, which are dropped. An opening mark without its closing one
// is plain text.
export function snippetRuns(text) {
  const s = String(text ?? '');
  const runs = [];
  let at = 0;
  while (at < s.length) {
    const open = s.indexOf('‹', at);
    const close = open < 0 ? -1 : s.indexOf('›', open + 1);
    if (open < 0 || close < 0) {
      runs.push({ text: s.slice(at), mark: false });
      break;
    }
    if (open > at) runs.push({ text: s.slice(at, open), mark: false });
    runs.push({ text: s.slice(open + 1, close), mark: true });
    at = close + 1;
  }
  return runs.filter((r) => r.text !== '' || r.mark);
}

export const CLEAR_RANGES = [
  { label: 'Last hour', ms: 3_600_000 },
  { label: 'Last 24 hours', ms: 86_400_000 },
  { label: 'Last 7 days', ms: 604_800_000 },
  { label: 'All time', ms: null },
];

export function clearQuestion(range) {
  const what = range.ms === null ? 'all browsing history' : `history from the ${range.label.toLowerCase()}`;
  return `Clear ${what}? This cannot be undone.`;
}

// The `sinceMs` of history_clear: null clears everything.
export function clearSince(range, now = Date.now()) {
  return range.ms === null ? null : now - range.ms;
}

const intOr = (v, d) => (Number.isInteger(v) ? v : d);
const list = (v) => (Array.isArray(v) ? v : []);

// The four statistics cards: label, value and sub-line (null for none).
export function statCards(stats, locale = undefined) {
  const weekday = intOr(stats.busiestWeekday, -1);
  const first = Number(stats.firstVisit);
  return [
    { label: 'Total visits', value: formatCount(stats.totalVisits, locale), sub: `${formatCount(stats.visitsToday, locale)} today` },
    { label: 'Sites', value: formatCount(stats.uniqueDomains, locale), sub: `${formatCount(stats.uniquePages, locale)} pages` },
    {
      label: 'Busiest hour',
      value: hourLabel(intOr(stats.busiestHour, -1)),
      sub: weekday >= 0 && weekday < 7 ? `on ${WEEKDAYS_LONG[weekday]}s` : null,
    },
    {
      label: 'Tracking since',
      value: Number.isFinite(first) && first > 0 ? new Date(first).toLocaleDateString(locale, { month: 'short', year: 'numeric' }) : '-',
      sub: `${formatCount(stats.visits7d, locale)} in 7 days`,
    },
  ];
}

// "Last 30 days": the perDay counts, labelled from the record's own day texts.
export function dayChart(stats, locale = undefined) {
  const days = list(stats.perDay);
  const peak = stats.peakDay ?? {};
  const peakCount = Number(peak.count) || 0;
  return {
    data: days.map((d) => Number(d?.count) || 0),
    labels: days.map((d) => dayLabel(d?.day, locale)),
    peakIndex: days.findIndex((d) => d?.day === peak.day),
    note: peakCount > 0 ? `Peak ${formatCount(peakCount, locale)} on ${dayLabel(peak.day, locale)}` : null,
  };
}

export function hourChart(stats) {
  const hour = intOr(stats.busiestHour, -1);
  return {
    data: list(stats.perHour).map((n) => Number(n) || 0),
    labels: list(stats.perHour).map((_, i) => hourLabel(i)),
    peakIndex: hour,
    note: hour >= 0 ? `Most active at ${hourLabel(hour)}` : null,
  };
}

export function weekdayChart(stats) {
  const weekday = intOr(stats.busiestWeekday, -1);
  return {
    data: list(stats.perWeekday).map((n) => Number(n) || 0),
    labels: list(stats.perWeekday).map((_, i) => WEEKDAYS_SHORT[i] ?? ''),
    peakIndex: weekday,
    note: weekday >= 0 && weekday < 7 ? `${WEEKDAYS_LONG[weekday]} is busiest` : null,
  };
}

// The top domains with their bar widths in percent of the first domain's count.
export function topDomainRows(stats) {
  const rows = list(stats.topDomains).filter((d) => d && typeof d.domain === 'string');
  const first = Number(rows[0]?.count) || 0;
  return rows.map((d) => ({
    domain: d.domain,
    count: Number(d.count) || 0,
    favicon: d.favicon ?? null,
    widthPct: Math.max(4, first > 0 ? ((Number(d.count) || 0) / first) * 100 : 0),
  }));
}

// "Your last session had N other window(s)." and its link text.
export function restoreLine(n) {
  return { text: `Your last session had ${n} other ${n === 1 ? 'window' : 'windows'}.`, link: `Reopen ${n === 1 ? 'it' : 'them'}` };
}
