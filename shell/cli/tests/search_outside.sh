#!/usr/bin/env bash
# The full-text searches from outside: generated and real page texts and
# highlights go through ombrix-store batch, and the same rows go into a plain
# SQLite database searched by Debian's SQLite FTS5 from Python (the same
# porter unicode61 tokenizer, bm25 and snippet). Order and snippets must agree.
set -euo pipefail
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 - "$STORE" "$tmp" <<'PY'
import json, random, re, sqlite3, subprocess, sys

store, tmp = sys.argv[1], sys.argv[2]
data_dir = f'{tmp}/d'

def batch(now, lines):
    out = subprocess.run([store, '--data-dir', data_dir, '--credentials', 'none', '--now', str(now), 'batch', '-'],
                         input='\n'.join(json.dumps(l) for l in lines) + '\n', capture_output=True, text=True,
                         check=True).stdout.splitlines()
    answers = [json.loads(l) for l in out]
    for line, a in zip(lines, answers):
        if 'err' in a:
            sys.exit(f'FAIL: {line["cmd"]}: {a["err"]}')
    return [a['ok'] for a in answers]

REAL = [
    "The tide rises twice a day because the moon's gravity pulls the oceans. Fishermen read the tides "
    "before they sail, and harbours are built where the water stays deep.",
    "Bread rises when yeast ferments the sugars in the dough, giving off carbon dioxide. Bakers knead the "
    "dough to build gluten, which traps the gas and makes the loaf light.",
    "A compiler reads source text, builds a syntax tree and emits machine code. Optimising compilers run "
    "many passes over the tree; each pass rewrites running code into faster running code.",
    "Café owners in Zürich open early; the naïve visitor orders coffee at noon and finds the tables full.",
]
WORDS = ['ocean', 'tides', 'moon', 'running', 'runs', 'runner', 'bread', 'yeast', 'dough', 'compiler',
         'trees', 'tree', 'harbour', 'light', 'lights', 'fish', 'fishing', 'café', 'zürich', 'gravity', 'pass']

rng = random.Random(86)
pages = []
for i in range(60):
    if i < len(REAL):
        body = REAL[i]
    else:
        body = ' '.join(rng.choice(WORDS) + rng.choice(['', '', '.', ',']) for _ in range(rng.randint(3, 120)))
    title = ' '.join(rng.choice(WORDS).capitalize() for _ in range(rng.randint(0, 3)))
    pages.append((f'https://p{i % 50}.test/{i}', title, body))

plain = sqlite3.connect(':memory:')
plain.executescript('''
CREATE TABLE history_meta (url TEXT PRIMARY KEY, title TEXT NOT NULL DEFAULT '', favicon TEXT,
  visit_count INTEGER NOT NULL DEFAULT 0, last_visit INTEGER NOT NULL DEFAULT 0, typed_count INTEGER NOT NULL DEFAULT 0);
CREATE VIRTUAL TABLE page_text USING fts5(url UNINDEXED, title, body, visited_at UNINDEXED,
  tokenize='porter unicode61');
CREATE VIRTUAL TABLE highlight_text USING fts5(id UNINDEXED, url UNINDEXED, title, text, context,
  favicon UNINDEXED, created_at UNINDEXED, tokenize='porter unicode61');
''')

now = 1_700_000_000_000
lines = []
for i, (url, title, body) in enumerate(pages):
    lines.append({'cmd': 'index_page_text', 'args': {'url': url, 'title': title, 'body': body}})
    plain.execute('DELETE FROM page_text WHERE url = ?', (url,))
    plain.execute('INSERT INTO page_text VALUES (?, ?, ?, ?)', (url, title, body, now))
    if i % 3 == 0:
        fav = None if i % 2 else f'icon{i}.png'
        lines.append({'cmd': 'history_add', 'args': {'url': url, 'title': title, 'favicon': fav}})
        plain.execute('INSERT INTO history_meta(url, title, favicon, visit_count, last_visit) VALUES (?, ?, ?, 1, ?) '
                      'ON CONFLICT(url) DO UPDATE SET visit_count = visit_count + 1, '
                      'favicon = COALESCE(excluded.favicon, favicon)', (url, title, fav, now))
    if i % 4 == 1:
        text = ' '.join(body.split()[:rng.randint(1, 12)])
        lines.append({'cmd': 'highlight_save', 'args': {'url': url, 'title': title, 'text': text, 'context': body[:80]}})
        plain.execute('INSERT INTO highlight_text VALUES (?, ?, ?, ?, ?, NULL, ?)',
                      (str(i), url, title, text, body[:80], now))
    if i % 10 == 9:
        batch(now, lines)
        lines = []
        now += 3_600_000

def fts_query(q):
    runs = re.findall(r'[^\W_]+', q)
    return ' '.join('"' + r.lower() + '"' for r in runs)

QUERIES = ['running', 'tree pass', 'Moon tides', 'café', 'ZÜRICH', 'fish harbour', 'light', 'runs', 'ocean moon gravity',
           'dough-yeast', "moon's", 'nothing-here-at-all', 'bread', 'compiler tree']
REWIND = ("SELECT p.url, p.title, snippet(page_text, 2, '\u2039', '\u203a', '\u2026', 14), m.favicon, p.visited_at "
          "FROM page_text p LEFT JOIN history_meta m ON m.url = p.url WHERE page_text MATCH ?1 ORDER BY rank LIMIT ?2")
HIGHLIGHTS = ("SELECT text, url FROM highlight_text WHERE highlight_text MATCH ?1 ORDER BY rank LIMIT ?2")
calls = [{'cmd': c, 'args': {'query': q, 'limit': limit}}
         for q in QUERIES for limit in (5, -1) for c in ('rewind_search', 'highlight_list')]
answers = batch(now, calls)
for call, got in zip(calls, answers):
    q, limit = call['args']['query'], call['args']['limit']
    if call['cmd'] == 'rewind_search':
        want = [{'url': r[0], 'title': r[1], 'snippet': r[2], 'favicon': r[3], 'visitedAt': r[4]}
                for r in plain.execute(REWIND, (fts_query(q), limit))]
    else:
        got = [{'text': h['text'], 'url': h['url']} for h in got]
        want = [{'text': r[0], 'url': r[1]} for r in plain.execute(HIGHLIGHTS, (fts_query(q), limit))]
    if got != want:
        sys.exit(f'FAIL: {call}:\n got  {got}\n want {want}')
checked = len(calls)
if sum(1 for a in answers if a) < len(calls) // 2:
    sys.exit('FAIL: too few queries found anything')
# Memory search: the same candidates, scored again in float32 from the plain bm25 values.
import ctypes, struct
libm = ctypes.CDLL('libm.so.6')
libm.exp2f.restype = libm.sqrtf.restype = ctypes.c_float
libm.exp2f.argtypes = libm.sqrtf.argtypes = [ctypes.c_float]
def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]
def host_key(url):
    rest = url.split('://', 1)[1] if '://' in url else url
    for c in '#/?':
        rest = rest.split(c, 1)[0]
    rest = rest.rsplit('@', 1)[-1].split(':', 1)[0]
    while rest.startswith('www.'):
        rest = rest[4:]
    return ''.join(c.lower() if 'A' <= c <= 'Z' else c for c in rest)
def share(n, k):
    return f32(f32(n) / f32(f32(n) + k)) if n > 0 else 0.0
MEMORY = ("SELECT p.url, p.title, snippet(page_text, 2, '\u2039', '\u203a', '\u2026', 14), p.visited_at, "
          "bm25(page_text), m.favicon, m.visit_count, m.typed_count FROM page_text p "
          "LEFT JOIN history_meta m ON m.url = p.url WHERE page_text MATCH ?1 ORDER BY rank LIMIT ?2")
search_now = now + 20 * 86_400_000
total = plain.execute('SELECT COALESCE(SUM(visit_count), 0) FROM history_meta').fetchone()[0]
host_visits = {}
for url, v in plain.execute('SELECT url, visit_count FROM history_meta'):
    host_visits[host_key(url)] = host_visits.get(host_key(url), 0) + v
W = [f32(0.55), f32(0.2), f32(0.17), f32(0.08)]
def memory_model(q, limit):
    hits = []
    for url, title, snip, at, bm, fav, v, t in plain.execute(MEMORY, (fts_query(q), min(max(limit * 8, 40), 400))):
        h = plain.execute('SELECT COUNT(*) FROM highlight_text WHERE url = ?', (url,)).fetchone()[0]
        r = max(0.0, f32(-bm))
        rel = f32(r / f32(r + 4))
        age = search_now - at
        rec = 1.0 if age <= 0 else libm.exp2f(f32(-f32(f32(age) / f32(86400000)) / 14))
        e = f32(f32(f32(0.45) * share(v or 0, 4)) + f32(f32(0.3) * share(t or 0, 2)))
        eng = min(1.0, max(0.0, f32(e + f32(f32(0.25) * share(h, 2)))))
        aff = min(1.0, libm.sqrtf(max(0.0, f32(f32(host_visits.get(host_key(url), 0)) / f32(total))))) if total >= 1 else 0.0
        dims = [rel, rec, eng, aff]
        terms = [f32(W[i] * dims[i]) for i in range(4)]
        score = f32(f32(f32(terms[0] + terms[1]) + terms[2]) + terms[3])
        why = max(range(4), key=lambda i: (terms[i], -i))
        hits.append({'url': url, 'title': title, 'snippet': snip, 'favicon': fav, 'visitedAt': at,
                     'host': host_key(url), 'score': score,
                     'dims': dict(zip(['relevance', 'recency', 'engagement', 'affinity'], dims)),
                     'why': ['relevance', 'recency', 'engagement', 'affinity'][why]})
    hits.sort(key=lambda x: -x['score'])
    return hits[:max(limit, 0)]
calls = [{'cmd': 'memory_search', 'args': {'query': q, 'limit': limit}} for q in QUERIES for limit in (3, 60)]
for call, got in zip(calls, batch(search_now, calls)):
    want = memory_model(call['args']['query'], call['args']['limit'])
    for hit in got:
        hit['score'] = f32(hit['score'])
        hit['dims'] = {k: f32(v) for k, v in hit['dims'].items()}
    if got != want:
        sys.exit(f'FAIL: {call}:\n got  {got}\n want {want}')
    checked += 1
print(f'search outside: {checked} queries agree')
PY
