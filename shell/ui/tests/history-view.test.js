import { describe, expect, it } from 'vitest';
import { barHeights, barLabelShown } from '../src/lib/bar-chart.js';
import { dayLabel, hourLabel, relativeAge } from '../src/lib/page-format.js';
import {
  CLEAR_RANGES,
  DEFAULT_WEIGHTS,
  RANKING_PRESETS,
  clearQuestion,
  clearSince,
  dayChart,
  hourChart,
  presetPressed,
  rankingSegments,
  snippetRuns,
  statCards,
  topDomainRows,
  weekdayChart,
  withSliderWeight,
} from '../src/lib/history-view.js';
import STATS from '../test/records/history-stats.json';

const pressed = (w) => RANKING_PRESETS.filter((p) => presetPressed(w, p)).map((p) => p.id);

describe('the history dashboard from a HistoryStats record', () => {
  it('labels the 30-day chart from the record’s day texts and marks its peak', () => {
    const c = dayChart(STATS, 'en-US');
    expect(c.labels).toHaveLength(30);
    expect([c.labels[0], c.labels[24], c.labels[29]]).toEqual(['Dec 7', 'Dec 31', 'Jan 5']);
    expect(c.peakIndex).toBe(23);
    expect(c.note).toBe('Peak 15 on Dec 30');
    // Shown labels: every fifth column.
    expect(c.labels.map((l, i) => (barLabelShown(i, 5) ? l : null)).filter(Boolean)).toEqual(['Dec 7', 'Dec 12', 'Dec 17', 'Dec 22', 'Dec 27', 'Jan 1']);
  });

  it('scales bars to the largest count with 18 px kept for labels and 2 px at the least', () => {
    const h = barHeights(dayChart(STATS).data, 130);
    expect(h[23]).toBe(112);
    expect(h[0]).toBe(2);
    expect(h[13]).toBeCloseTo((14 / 15) * 112, 10);
    expect(barHeights([0, 0, 0], 120)).toEqual([2, 2, 2]);
    // The scale is at least 1: a lone visit is not a full-height bar of a larger chart.
    expect(barHeights([0.5, 1], 118)).toEqual([50, 100]);
    expect(barHeights([1, null, -3, 'x'], 38)).toEqual([20, 2, 2, 2]);
  });

  it('fills the cards, hour and weekday charts and top domains', () => {
    expect(statCards(STATS, 'en-US')).toEqual([
      { label: 'Total visits', value: '187', sub: '6 today' },
      { label: 'Sites', value: '12', sub: '64 pages' },
      { label: 'Busiest hour', value: '8 PM', sub: 'on Thursdays' },
      { label: 'Tracking since', value: 'Nov 2025', sub: '43 in 7 days' },
    ]);
    const hours = hourChart(STATS);
    expect([hours.labels[0], hours.labels[12], hours.labels[23], hours.peakIndex, hours.note]).toEqual(['12 AM', '12 PM', '11 PM', 20, 'Most active at 8 PM']);
    const week = weekdayChart(STATS);
    expect([week.labels, week.peakIndex, week.note]).toEqual([['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'], 4, 'Thursday is busiest']);
    expect(topDomainRows(STATS).map((d) => [d.domain, d.widthPct])).toEqual([['docs.example', 100], ['news.example', 75], ['shop.example', 5]]);
    expect(topDomainRows({ topDomains: [{ domain: 'a', count: 100 }, { domain: 'b', count: 1 }] })[1].widthPct).toBe(4);
  });

  it('leaves out what an empty record does not know', () => {
    const empty = { ...STATS, totalVisits: 0, firstVisit: 0, busiestHour: -1, busiestWeekday: -1, peakDay: { day: '', count: 0 } };
    const cards = statCards(empty, 'en-US');
    expect(cards[2]).toEqual({ label: 'Busiest hour', value: '-', sub: null });
    expect(cards[3].value).toBe('-');
    expect(weekdayChart(empty).note).toBeNull();
    expect(hourChart(empty).note).toBeNull();
    expect(dayChart(empty).note).toBeNull();
  });
});

describe('page texts', () => {
  it.each([
    [0, '12 AM'],
    [1, '1 AM'],
    [11, '11 AM'],
    [12, '12 PM'],
    [13, '1 PM'],
    [23, '11 PM'],
    [-1, '-'],
    [24, '-'],
  ])('hourLabel(%s) is %s', (h, text) => expect(hourLabel(h)).toBe(text));

  it('ages times in whole minutes, hours and days', () => {
    const now = 10_000_000_000;
    expect([null, now - 59_999, now - 5 * 60_000, now - 90 * 60_000, now - 30 * 3_600_000, now - 49 * 3_600_000].map((t) => relativeAge(t, now))).toEqual([
      '',
      'just now',
      '5m ago',
      '1h ago',
      '1d ago',
      '2d ago',
    ]);
  });

  it('reads day texts as written and passes other texts through', () => {
    expect(dayLabel('2024-02-29', 'en-US')).toBe('Feb 29');
    expect(dayLabel('soon', 'en-US')).toBe('soon');
  });
});

describe('ranking emphasis', () => {
  it.each([
    ['the defaults', DEFAULT_WEIGHTS, ['balanced']],
    ['within 0.005 of a preset', { relevance: 0.555, recency: 0.195, engagement: 0.17, affinity: 0.08 }, ['balanced']],
    ['just past 0.005', { relevance: 0.556, recency: 0.2, engagement: 0.17, affinity: 0.08 }, []],
    ['exact words', { relevance: 1, recency: 0, engagement: 0, affinity: 0.004 }, ['exact']],
    ['a preset of its own', { relevance: 0.35, recency: 0.55, engagement: 0.1, affinity: 0 }, ['recent']],
    ['a missing dimension', { relevance: 1, recency: 0, engagement: 0 }, []],
  ])('%s', (_, weights, ids) => expect(pressed(weights)).toEqual(ids));

  it('moves one slider away from a preset and back', () => {
    const moved = withSliderWeight(DEFAULT_WEIGHTS, 'recency', 40);
    expect(moved).toEqual({ ...DEFAULT_WEIGHTS, recency: 0.4 });
    expect(pressed(moved)).toEqual([]);
    expect(pressed(withSliderWeight(moved, 'recency', 20))).toEqual(['balanced']);
  });

  it('splits a hit’s bar by its dimensions, all zero giving four empty segments', () => {
    expect(rankingSegments({ relevance: 2, recency: 1, engagement: 1, affinity: 0 }).map((s) => s.share)).toEqual([0.5, 0.25, 0.25, 0]);
    expect(rankingSegments({ relevance: 0, recency: 0, engagement: 0, affinity: 0 }).map((s) => s.share)).toEqual([0, 0, 0, 0]);
  });

  it('marks the words the shell enclosed in ‹ and ›', () => {
    expect(snippetRuns('a ‹cat› and ‹dog›s')).toEqual([
      { text: 'a ', mark: false },
      { text: 'cat', mark: true },
      { text: ' and ', mark: false },
      { text: 'dog', mark: true },
      { text: 's', mark: false },
    ]);
    expect(snippetRuns('open ‹ only')).toEqual([{ text: 'open ‹ only', mark: false }]);
  });
});

describe('clearing history', () => {
  it('asks one sentence per range and sends the range start', () => {
    expect(CLEAR_RANGES.map(clearQuestion)).toEqual([
      'Clear history from the last hour? This cannot be undone.',
      'Clear history from the last 24 hours? This cannot be undone.',
      'Clear history from the last 7 days? This cannot be undone.',
      'Clear all browsing history? This cannot be undone.',
    ]);
    expect(CLEAR_RANGES.map((r) => clearSince(r, 1_000_000_000))).toEqual([996_400_000, 913_600_000, 395_200_000, null]);
  });
});
