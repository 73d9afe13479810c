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
# Reading questions: a port of the answer choice over the same plain rows.
import math
STOP = set("the a an and or but of to in on for with at by from up about into over after is are was were be been "
           "being do does did have has had i you he she it we they what which who when where why how my your this "
           "that these those as if so than then there here can will would should could me tell show find get "
           "whats".split())
ABBR = set("mr ms dr sr jr st vs no al co mrs etc e.g i.e fig vol inc ltd u.s u.k prof approx".split())
def q_terms(q):
    return [w.lower() for w in re.findall(r'[^\W_]+', q) if len(w.encode()) >= 2 and w.lower() not in STOP]
def sentences(body):
    out, buf = [], ''
    for i, ch in enumerate(body):
        buf += ch
        if ch not in '.!?' or (i + 1 < len(body) and not body[i + 1].isspace()):
            continue
        if ch == '.':
            words = buf.rstrip('.').split()
            word = words[-1].lower() if words else ''
            if word and (word in ABBR or (word.isascii() and word.isdigit())):
                continue
        t = buf.strip()
        if len(t.encode()) > 20:
            out.append(t)
            buf = ''
    t = buf.strip()
    if len(t.encode()) > 20:
        out.append(t)
    return out
def tmatch(terms, w, lower):
    lb = lower.encode()
    mw, pos = 0.0, []
    for t, wt in zip(terms, w):
        at = lb.find(t.encode())
        if at >= 0:
            mw += wt
            pos.append(at)
    prox = (len(pos) - 1) * 60 / ((max(pos) - min(pos)) + 60) if len(pos) > 1 else 0.0
    return mw, len(pos), prox
def adj(terms, w, lower):
    if len(terms) < 2:
        return 0.0
    words = re.findall(r'[^\W_]+', lower)
    total = 0.0
    for i in range(len(terms) - 1):
        if any(terms[i] in words[j] and terms[i + 1] in words[j + 1] for j in range(len(words) - 1)):
            total += min(w[i], w[i + 1])
    return total / 2
def ask_model(q):
    terms = q_terms(q)
    if not terms:
        return {'answer': [], 'sources': [], 'terms': []}
    m = ' OR '.join('"' + t + '"' for t in terms)
    pages = plain.execute("SELECT p.url, p.title, p.body, snippet(page_text, 2, '\u2039', '\u203a', '\u2026', 16), "
                          "m.favicon, p.visited_at FROM page_text p LEFT JOIN history_meta m ON m.url = p.url "
                          "WHERE page_text MATCH ?1 ORDER BY rank LIMIT 8", (m,)).fetchall()
    hls = plain.execute("SELECT url, title, text, favicon, created_at FROM highlight_text WHERE highlight_text "
                        "MATCH ?1 ORDER BY rank LIMIT 6", (m,)).fetchall()
    sources = [{'url': p[0], 'title': p[1], 'snippet': p[3], 'favicon': p[4], 'visitedAt': p[5], 'highlight': False}
               for p in pages]
    sources += [{'url': h[0], 'title': h[1], 'snippet': h[2][:240], 'favicon': h[3], 'visitedAt': h[4],
                 'highlight': True} for h in hls]
    n = max(len(pages), 1)
    bodies = [p[2].lower() for p in pages]
    w = [math.log(n / max(sum(1 for b in bodies if t in b), 1) + 1) for t in terms]
    weak = 0.2 * sum(w)
    lo = min((p[5] for p in pages), default=0)
    hi = max((p[5] for p in pages), default=0)
    cands = []
    for url, title, body, _, _, at in pages:
        tw = 0.6 * sum(wt for t, wt in zip(terms, w) if t in title.lower())
        rec = 0.4 * (at - lo) / (hi - lo) if hi > lo else 0.0
        ss = sentences(body)
        for i, st in enumerate(ss):
            lower = st.lower()
            mw, k, prox = tmatch(terms, w, lower)
            if k:
                cands.append([st, url, title, ss[i + 1] if i + 1 < len(ss) else None,
                              mw + prox + 40 / max(40, len(st)) + tw + rec + adj(terms, w, lower), mw])
    for url, title, text, _, _ in hls:
        lower = text.lower()
        mw, k, prox = tmatch(terms, w, lower)
        if k:
            cands.append([text, url, title, None, mw + prox + 2.5 + adj(terms, w, lower), mw])
    cands.sort(key=lambda c: -c[4])
    answers = []
    while len(answers) < 4 and cands:
        if not answers:
            pick = 0
        else:
            best = None
            for i, c in enumerate(cands):
                if c[5] < weak or any(a['text'] == c[0] for a in answers):
                    continue
                v = c[4] - 0.75 * sum(1 for a in answers if a['url'] == c[1])
                if best is None or v > best[0]:
                    best = (v, i)
            if best is None:
                break
            pick = best[1]
        c = cands.pop(pick)
        text = c[0]
        if c[3] is not None:
            lt, ln = c[0].lower(), c[3].lower()
            if any(t in ln and t not in lt for t in terms):
                text = c[0].rstrip() + ' ' + c[3].strip()
                cands = [r for r in cands if r[0] != c[3]]
        answers.append({'text': text, 'url': c[1], 'title': c[2]})
    return {'answer': answers, 'sources': sources, 'terms': terms}
QUESTIONS = ['How does the moon move the tides?', 'Why does bread rise?', 'What does a compiler do with a syntax tree?',
             'running trees', 'Where is Zürich café?', 'fish harbour lights', 'a b c I', 'Tea tea', "Don't stop",
             'gravity of the ocean moon']
calls = [{'cmd': 'ask_reading', 'args': {'question': q}} for q in QUESTIONS]
asked = batch(search_now, calls)
if sum(len(a['answer']) for a in asked) < 10:
    sys.exit('FAIL: too few reading answers')
for call, got in zip(calls, asked):
    want = ask_model(call['args']['question'])
    if got != want:
        sys.exit(f'FAIL: {call}:\n got  {got}\n want {want}')
    checked += 1
print(f'search outside: {checked} queries agree')
PY
