// The ask page's pure parts: the examples, the shape of an answer as the
// page reads it, and the marking of the matched terms in an answer's lines.

export const ASK_EXAMPLES = [
  'What did I read about privacy?',
  'How does the engine handle fonts?',
  'What were the main points on climate?',
];

export const EMPTY_ANSWER = Object.freeze({ answer: [], sources: [], terms: [] });

const list = (v) => (Array.isArray(v) ? v.filter((e) => e && typeof e === 'object') : []);
const text = (v) => (typeof v === 'string' ? v : '');

// A `ReadingAnswer` reduced to the fields the page shows; anything else is
// the empty answer.
export function readingAnswer(reply) {
  if (!reply || typeof reply !== 'object') return EMPTY_ANSWER;
  return {
    answer: list(reply.answer).map((l) => ({ text: text(l.text), url: text(l.url), title: text(l.title) })),
    sources: list(reply.sources).map((s) => ({
      url: text(s.url),
      title: text(s.title),
      favicon: typeof s.favicon === 'string' && s.favicon !== '' ? s.favicon : null,
      snippet: text(s.snippet),
      highlight: s.highlight === true,
    })),
    terms: (Array.isArray(reply.terms) ? reply.terms : []).filter((t) => typeof t === 'string' && t !== ''),
  };
}

const escapePattern = (s) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

// The text as runs {text, mark}: every occurrence of any term, found without
// regard to case and taken literally, is marked; occurrences that overlap or
// touch are one marked run. Without terms the text stays one plain run.
export function markTerms(value, terms) {
  const s = text(value);
  const wanted = (Array.isArray(terms) ? terms : []).filter((t) => typeof t === 'string' && t !== '');
  if (wanted.length === 0 || s === '') return s === '' ? [] : [{ text: s, mark: false }];
  const spans = [];
  for (const term of new Set(wanted)) {
    const re = new RegExp(escapePattern(term), 'giu');
    for (let m = re.exec(s); m !== null; m = re.exec(s)) {
      spans.push([m.index, m.index + m[0].length]);
      // Step one code point on so that overlapping occurrences are found too.
      re.lastIndex = m.index + (s.codePointAt(m.index) > 0xffff ? 2 : 1);
    }
  }
  spans.sort((a, b) => a[0] - b[0] || a[1] - b[1]);
  const runs = [];
  let at = 0;
  let open = null;
  const flush = () => {
    if (open === null) return;
    if (open[0] > at) runs.push({ text: s.slice(at, open[0]), mark: false });
    runs.push({ text: s.slice(open[0], open[1]), mark: true });
    at = open[1];
    open = null;
  };
  for (const span of spans) {
    if (open !== null && span[0] <= open[1]) open[1] = Math.max(open[1], span[1]);
    else {
      flush();
      open = [...span];
    }
  }
  flush();
  if (at < s.length) runs.push({ text: s.slice(at), mark: false });
  return runs;
}
