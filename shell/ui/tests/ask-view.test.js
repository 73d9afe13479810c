import { describe, expect, it } from 'vitest';
import { EMPTY_ANSWER, markTerms, readingAnswer } from '../src/lib/ask-view.js';

// The runs written as text with the marked ones in brackets.
const shown = (text, terms) => markTerms(text, terms).map((r) => (r.mark ? `[${r.text}]` : r.text)).join('');

describe('markTerms', () => {
  it.each([
    ['no terms leave the text whole', 'C++ and C', [], 'C++ and C'],
    ['a plus sign is literal', 'C++ and C', ['+'], 'C[++] and C'],
    ['"c++" is not a pattern', 'I like C++ and Cc', ['c++'], 'I like [C++] and Cc'],
    ['a dot matches only a dot', 'a.b and axb', ['a.b'], '[a.b] and axb'],
    ['a parenthesis is literal', 'f(x) = (x)', ['('], 'f[(]x) = [(]x)'],
    ['case is ignored both ways', 'Fonts, FONTS and fonts', ['fonts'], '[Fonts], [FONTS] and [fonts]'],
    ['overlapping terms are one run', 'the typeface', ['type', 'peface'], 'the [typeface]'],
    ['a term inside another is one run', 'privacy first', ['privacy', 'iva'], '[privacy] first'],
    ['overlapping occurrences of one term', 'aaaa b', ['aaa'], '[aaaa] b'],
    ['touching terms are one run', 'foobar', ['foo', 'bar'], '[foobar]'],
    ['a backslash and brackets are literal', 'x\\d [a]', ['\\d', '[a]'], 'x[\\d] [[a]]'],
    ['no match leaves plain text', 'nothing here', ['zzz'], 'nothing here'],
  ])('%s', (_, text, terms, want) => {
    expect(shown(text, terms)).toBe(want);
  });

  it('keeps every character of the text in order', () => {
    const text = 'Ünïcode fonts 🙂 and FONTS';
    const runs = markTerms(text, ['fonts', '🙂']);
    expect(runs.map((r) => r.text).join('')).toBe(text);
    expect(runs.filter((r) => r.mark).map((r) => r.text)).toEqual(['fonts', '🙂', 'FONTS']);
    expect(markTerms('', ['a'])).toEqual([]);
  });
});

describe('readingAnswer', () => {
  it('reads the fields the page shows and makes anything else the empty answer', () => {
    expect(readingAnswer(null)).toBe(EMPTY_ANSWER);
    expect(readingAnswer('text')).toBe(EMPTY_ANSWER);
    expect(
      readingAnswer({
        answer: [{ text: 'Line', url: 'https://a.test/', title: 'A' }, null],
        sources: [{ url: 'https://a.test/', title: '', favicon: '', snippet: 'Saved.', highlight: true, score: 3 }],
        terms: ['line', 4, ''],
      }),
    ).toEqual({
      answer: [{ text: 'Line', url: 'https://a.test/', title: 'A' }],
      sources: [{ url: 'https://a.test/', title: '', favicon: null, snippet: 'Saved.', highlight: true }],
      terms: ['line'],
    });
  });
});
