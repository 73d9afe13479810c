import { describe, expect, it } from 'vitest';
import { deleteProjectQuestion, domainGraph, formatDwell, graphLabel, groupVisitSessions } from '../src/lib/research-view.js';

const MIN = 60_000;
const T0 = Date.UTC(2026, 11, 18, 9, 0);
const page = (id, domain, minutes, extra = {}) => ({
  id,
  url: `https://${domain}/${id}`,
  title: id,
  domain,
  favicon: null,
  dwellMs: 0,
  lastVisited: T0 + minutes * MIN,
  ...extra,
});

// A `ResearchProjectData` as the shell sends it: newest first.
const PROJECT = {
  pages: [
    page(6, 'docs.example', 200),
    page(5, 'www.news.example', 150),
    page(4, 'docs.example', 120),
    page(3, 'blog.example', 50),
    page(2, 'docs.example', 20),
    page(1, 'docs.example', 0),
  ],
  clippings: [],
};

describe('the research timeline', () => {
  it('splits sessions at more than 30 minutes, newest session first and pages oldest first', () => {
    const ids = (sessions) => sessions.map((s) => s.pages.map((p) => p.id));
    expect(ids(groupVisitSessions([page('a', 'x', 0), page('b', 'x', 29)]))).toEqual([['a', 'b']]);
    expect(ids(groupVisitSessions([page('a', 'x', 0), page('b', 'x', 31)]))).toEqual([['b'], ['a']]);
    expect(ids(groupVisitSessions([page('a', 'x', 0), page('b', 'x', 30)]))).toEqual([['a', 'b']]);
    // The gap is measured from the session's last page, so a session can outgrow 30 minutes.
    const sessions = groupVisitSessions(PROJECT.pages);
    expect(ids(sessions)).toEqual([[6], [4, 5], [1, 2, 3]]);
    expect(sessions.map((s) => [s.start, s.end])).toEqual([
      [T0 + 200 * MIN, T0 + 200 * MIN],
      [T0 + 120 * MIN, T0 + 150 * MIN],
      [T0, T0 + 50 * MIN],
    ]);
    expect(groupVisitSessions([])).toEqual([]);
  });

  it.each([
    [0, '0s'],
    [59_400, '59s'],
    [59_600, '1m'],
    [90_000, '2m'],
    [3_569_000, '59m'],
    [5_400_000, '1h 30m'],
    [7_200_000, '2h 0m'],
  ])('writes a dwell of %i ms as %s', (ms, text) => {
    expect(formatDwell(ms)).toBe(text);
  });

  it('asks before deleting with the name in straight quotes', () => {
    expect(deleteProjectQuestion('Fonts')).toBe('Delete "Fonts" and all its captured pages and clippings?');
  });
});

describe('the domain graph', () => {
  it('puts the most visited domain at the centre and links domains in the order they were visited', () => {
    const { nodes, edges } = domainGraph(PROJECT.pages);
    expect(nodes.map((n) => [n.domain, n.count, n.url])).toEqual([
      ['docs.example', 4, 'https://docs.example/6'],
      ['www.news.example', 1, 'https://www.news.example/5'],
      ['blog.example', 1, 'https://blog.example/3'],
    ]);
    expect(nodes[0]).toMatchObject({ x: 350, y: 260, r: 26 });
    // Two others: the first at the top, the second half way round.
    expect(nodes[1]).toMatchObject({ x: 350, y: 70, r: 11.5 });
    expect(nodes[2]).toMatchObject({ x: 350, y: 450, r: 11.5 });
    // docs → blog → docs → news → docs: two pairs, each once.
    expect(edges).toEqual([
      { from: 'docs.example', to: 'blog.example' },
      { from: 'docs.example', to: 'www.news.example' },
    ]);
    expect(graphLabel('www.a-very-long-domain-name.example')).toBe('a-very-long-domain-nam');
  });

  it('keeps 24 domains; moves to or from the others draw no edges', () => {
    const pages = [];
    for (let d = 0; d < 30; d++) {
      const visits = d < 24 ? 2 : 1;
      for (let v = 0; v < visits; v++) pages.push(page(`${d}-${v}`, `d${d}.example`, pages.length));
    }
    // Each domain's visits are consecutive, so the only moves are d(k) → d(k+1).
    const { nodes, edges } = domainGraph(pages);
    expect(nodes).toHaveLength(24);
    expect(nodes.map((n) => n.domain)).toEqual(Array.from({ length: 24 }, (_, i) => `d${i}.example`));
    expect(edges).toHaveLength(23);
    expect(edges.some((e) => e.to === 'd24.example' || e.from === 'd24.example')).toBe(false);
    // Clockwise from the top: the second node straight above the centre.
    expect(nodes[1]).toMatchObject({ x: 350, y: 70, r: 22 });
  });

  it('draws one centred node for one domain, and counts an empty domain as "unknown"', () => {
    expect(domainGraph([page(1, 'a.example', 0), page(2, 'a.example', 5)])).toEqual({
      nodes: [{ domain: 'a.example', count: 2, url: 'https://a.example/2', x: 350, y: 260, r: 26 }],
      edges: [],
    });
    const { nodes, edges } = domainGraph([page(1, '', 0), page(2, 'a.example', 1)]);
    expect(nodes.map((n) => n.domain)).toEqual(['unknown', 'a.example']);
    expect(edges).toEqual([{ from: 'unknown', to: 'a.example' }]);
    expect(domainGraph([])).toEqual({ nodes: [], edges: [] });
  });
});
