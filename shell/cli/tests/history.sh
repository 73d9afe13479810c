#!/usr/bin/env bash
# History from outside: generated histories run through ombrix-store batch in
# two time zones, compared with a model that runs the same statements through
# Python's sqlite3 on a plain database holding the same rows.
set -euo pipefail
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 - "$STORE" "$tmp" <<'PY'
import json, os, random, sqlite3, subprocess, sys, time

store, tmp = sys.argv[1], sys.argv[2]
# At most 8 URLs and 12 domains, so the cut lists never fall inside a tie.
URLS = ['https://www.a.test/x?q=1', 'https://a.test/y', 'https://user@b.test:8443/', 'http://intranet/',
        'ombrix://history', 'https://C.test/%20off', 'https://d_e.test/', 'https://WWW.f.test/']
TITLES = ['', 'Alpha', 'Beta 50%', 'gamma_x', 'A\\_b']
FAVICONS = [None, '', 'a.ico', 'b.ico']
QUERIES = ['', '%', '_', 'a.TEST', '\\_', 'x', '50%', 'www.']
DAY = 86400000

SCHEMA = '''
CREATE TABLE history (id INTEGER PRIMARY KEY AUTOINCREMENT, url TEXT NOT NULL, title TEXT NOT NULL DEFAULT '',
  visited_at INTEGER NOT NULL);
CREATE TABLE history_meta (url TEXT PRIMARY KEY, title TEXT NOT NULL DEFAULT '', favicon TEXT,
  visit_count INTEGER NOT NULL DEFAULT 0, last_visit INTEGER NOT NULL DEFAULT 0, typed_count INTEGER NOT NULL DEFAULT 0);
'''
SCORE = '(visit_count + typed_count * 3.0) * (1.0 / ((:now - last_visit) / 86400000.0 + 1.0)) AS score'

def pattern(q):
    return '%' + q.replace('%', '\\%') + '%'

def site(r):
    return {'url': r[0], 'title': r[1], 'favicon': r[2], 'visitCount': r[3], 'lastVisit': r[4]}

def domain(url):
    rest = url.split('://', 1)[1] if '://' in url else url
    if rest.startswith('ombrix') or url.startswith('ombrix:'):
        return None
    for c in '#/?':
        rest = rest.split(c, 1)[0]
    rest = rest.rsplit('@', 1)[-1].split(':', 1)[0]
    if rest.startswith('www.'):
        rest = rest[4:]
    return rest if rest and '.' in rest else None

class Model:
    def __init__(self):
        self.db = sqlite3.connect(':memory:')
        self.db.executescript(SCHEMA)

    def run(self, cmd, a, now):
        db = self.db
        if cmd == 'history_add':
            db.execute('INSERT INTO history(url, title, visited_at) VALUES(?, ?, ?)', (a['url'], a['title'], now))
            db.execute('''INSERT INTO history_meta(url, title, favicon, visit_count, last_visit) VALUES(?1, ?2, ?3, 1, ?4)
                ON CONFLICT(url) DO UPDATE SET title = CASE WHEN excluded.title = '' THEN title ELSE excluded.title END,
                favicon = COALESCE(excluded.favicon, favicon), visit_count = visit_count + 1, last_visit = ?4''',
                       (a['url'], a['title'], a['favicon'], now))
        elif cmd == 'history_mark_typed':
            db.execute('''INSERT INTO history_meta(url, typed_count, last_visit) VALUES(?1, 1, ?2)
                ON CONFLICT(url) DO UPDATE SET typed_count = typed_count + 1''', (a['url'], now))
        elif cmd == 'history_update_meta':
            db.execute('UPDATE history_meta SET title = COALESCE(?2, title), favicon = COALESCE(?3, favicon) '
                       'WHERE url = ?1', (a['url'], a['title'], a['favicon']))
        elif cmd == 'history_top':
            return [site(r) for r in db.execute(f'SELECT url, title, favicon, visit_count, last_visit, {SCORE} '
                                                'FROM history_meta ORDER BY score DESC LIMIT :limit',
                                                {'now': now, 'limit': a['limit']})]
        elif cmd == 'history_search':
            return [site(r) for r in db.execute(
                f"SELECT url, title, favicon, visit_count, last_visit, {SCORE} FROM history_meta "
                "WHERE url LIKE :p ESCAPE '\\' OR title LIKE :p ESCAPE '\\' ORDER BY score DESC LIMIT :limit",
                {'now': now, 'limit': a['limit'], 'p': pattern(a['query'])})]
        elif cmd == 'history_recent':
            rows = db.execute(
                "SELECT h.id, h.url, h.title, m.favicon, h.visited_at FROM history h LEFT JOIN history_meta m "
                "ON m.url = h.url WHERE h.url LIKE :p ESCAPE '\\' OR h.title LIKE :p ESCAPE '\\' "
                "ORDER BY h.visited_at DESC LIMIT :limit OFFSET :offset",
                {'p': pattern(a.get('query') or ''), 'limit': a['limit'], 'offset': a['offset']})
            return [{'id': r[0], 'url': r[1], 'title': r[2], 'favicon': r[3], 'visitedAt': r[4]} for r in rows]
        elif cmd == 'history_delete_visit':
            db.execute('DELETE FROM history WHERE id = ?', (a['id'],))
        elif cmd == 'history_delete_url':
            db.execute('DELETE FROM history WHERE url = ?', (a['url'],))
            db.execute('DELETE FROM history_meta WHERE url = ?', (a['url'],))
        elif cmd == 'history_clear':
            if a['sinceMs'] is None:
                db.execute('DELETE FROM history')
                db.execute('DELETE FROM history_meta')
            else:
                db.execute('DELETE FROM history WHERE visited_at >= ?', (a['sinceMs'],))
                db.execute('DELETE FROM history_meta WHERE url NOT IN (SELECT DISTINCT url FROM history)')
        elif cmd == 'history_stats':
            return self.stats(now)
        else:
            raise ValueError(cmd)
        return None

    def stats(self, now):
        db = self.db
        one = lambda sql, *p: db.execute(sql, p).fetchone()[0]
        today = one("SELECT CAST(strftime('%s', ?1/1000, 'unixepoch', 'localtime', 'start of day') AS INTEGER) * 1000",
                    now)
        since = lambda t: one('SELECT COUNT(*) FROM history WHERE visited_at >= ?', t)
        hours, weekdays = [0] * 24, [0] * 7
        for slots, fmt in ((hours, '%H'), (weekdays, '%w')):
            for k, n in db.execute(f"SELECT CAST(strftime('{fmt}', visited_at/1000, 'unixepoch', 'localtime') "
                                   'AS INTEGER), COUNT(*) FROM history GROUP BY 1'):
                slots[k] = n
        by_day = dict(db.execute("SELECT strftime('%Y-%m-%d', visited_at/1000, 'unixepoch', 'localtime') AS d, "
                                 'COUNT(*) FROM history WHERE visited_at >= ? GROUP BY d', (now - 30 * DAY,)))
        per_day, peak = [], {'day': '', 'count': 0}
        for k in range(29, -1, -1):
            label = one("SELECT strftime('%Y-%m-%d', ?1/1000, 'unixepoch', 'localtime')", now - k * DAY)
            entry = {'day': label, 'count': by_day.get(label, 0)}
            if entry['count'] > peak['count']:
                peak = entry
            per_day.append(entry)
        domains = {}
        for url, count, favicon in db.execute('SELECT url, visit_count, favicon FROM history_meta'):
            d = domain(url)
            if d is None:
                continue
            e = domains.setdefault(d, {'domain': d, 'count': 0, 'favicon': None})
            e['count'] += count
            if e['favicon'] is None:
                e['favicon'] = favicon
        busiest = lambda s: max(range(len(s)), key=lambda i: (s[i], i)) if max(s) > 0 else -1
        return {'totalVisits': one('SELECT COUNT(*) FROM history'), 'uniquePages': one('SELECT COUNT(*) FROM history_meta'),
                'uniqueDomains': len(domains), 'firstVisit': one('SELECT COALESCE(MIN(visited_at), 0) FROM history'),
                'visitsToday': since(today), 'visits7d': since(now - 7 * DAY), 'visits30d': since(now - 30 * DAY),
                'perHour': hours, 'perWeekday': weekdays, 'perDay': per_day,
                'topDomains': sorted(domains.values(), key=lambda e: -e['count'])[:12],
                'topPages': [site(r) for r in db.execute('SELECT url, title, favicon, visit_count, last_visit '
                                                          'FROM history_meta ORDER BY visit_count DESC LIMIT 8')],
                'busiestHour': busiest(hours), 'busiestWeekday': busiest(weekdays), 'peakDay': peak}

def canonical(cmd, value):
    # Equal counts come in no defined order in the two statistics lists.
    if cmd == 'history_stats':
        value = dict(value)
        value['topDomains'] = sorted(value['topDomains'], key=lambda e: (-e['count'], e['domain']))
        value['topPages'] = sorted(value['topPages'], key=lambda e: (-e['visitCount'], e['url']))
    return value

def batch(data_dir, now, zone, lines):
    out = subprocess.run([store, '--data-dir', data_dir, '--credentials', 'none', '--now', str(now), 'batch', '-'],
                         input='\n'.join(json.dumps(l) for l in lines) + '\n', capture_output=True, text=True,
                         check=True, env=dict(os.environ, TZ=zone)).stdout.splitlines()
    return [json.loads(l) for l in out]

def random_query_line(rng, model_ids):
    r = rng.random()
    if r < 0.25:
        return {'cmd': 'history_top', 'args': {'limit': rng.choice([-1, 0, 3, 100])}}
    if r < 0.5:
        return {'cmd': 'history_search', 'args': {'query': rng.choice(QUERIES), 'limit': rng.choice([-1, 2, 50])}}
    if r < 0.75:
        args = {'limit': rng.choice([-1, 0, 5, 20]), 'offset': rng.choice([-5, 0, 2])}
        if rng.random() < 0.7:
            args['query'] = rng.choice(QUERIES)
        return {'cmd': 'history_recent', 'args': args}
    if r < 0.85:
        return {'cmd': 'history_update_meta', 'args': {'url': rng.choice(URLS), 'title': rng.choice([None] + TITLES),
                                                      'favicon': rng.choice(FAVICONS)}}
    if r < 0.92:
        return {'cmd': 'history_delete_visit', 'args': {'id': rng.choice(model_ids or [1])}}
    if r < 0.97:
        return {'cmd': 'history_delete_url', 'args': {'url': rng.choice(URLS)}}
    return {'cmd': 'history_stats', 'args': {}}

rng = random.Random(20261217)
seen = {'stats_days': 0, 'typed': 0, 'recent_rows': 0}
for zone in ['America/New_York', 'Asia/Kathmandu']:
    os.environ['TZ'] = zone
    time.tzset()
    for seq in range(1):
        data_dir = f'{tmp}/{zone.replace("/", "-")}-{seq}'
        model = Model()
        # Around the autumn daylight-saving change in New York.
        now = 1_698_000_000_000 + rng.randint(0, DAY)
        for step in range(26):
            now += rng.choice([rng.randint(1, 3_600_000), rng.randint(DAY // 2, 2 * DAY)])
            if step == 15:
                now += 35 * DAY
            ids = [r[0] for r in model.db.execute('SELECT id FROM history')]
            # One command that stamps `now` per run, so no two scores or visit times tie.
            if rng.random() < 0.8:
                lines = [{'cmd': 'history_add', 'args': {'url': rng.choice(URLS), 'title': rng.choice(TITLES),
                                                        'favicon': rng.choice(FAVICONS)}}]
            else:
                lines = [{'cmd': 'history_mark_typed', 'args': {'url': rng.choice(URLS)}}]
                seen['typed'] += 1
            lines += [random_query_line(rng, ids) for _ in range(rng.randint(1, 4))]
            if step == 18:
                lines.append({'cmd': 'history_clear', 'args': {'sinceMs': now - rng.randint(0, 3 * DAY)}})
            lines.append({'cmd': 'history_stats', 'args': {}})
            for line, answer in zip(lines, batch(data_dir, now, zone, lines)):
                want = {'ok': canonical(line['cmd'], model.run(line['cmd'], line['args'], now))}
                if 'ok' in answer:
                    answer = {'ok': canonical(line['cmd'], answer['ok'])}
                if answer != want:
                    sys.exit(f'FAIL {zone} seq {seq} step {step}: {line}\n got {answer}\nwant {want}')
                if line['cmd'] == 'history_stats':
                    seen['stats_days'] += sum(1 for d in want['ok']['perDay'] if d['count'])
                if line['cmd'] == 'history_recent':
                    seen['recent_rows'] += len(want['ok'])
        # Clearing everything leaves empty figures.
        got = batch(data_dir, now, zone, [{'cmd': 'history_clear', 'args': {'sinceMs': None}},
                                          {'cmd': 'history_stats', 'args': {}}])
        if got[1]['ok']['totalVisits'] or got[1]['ok']['uniquePages'] or got[1]['ok']['busiestHour'] != -1:
            sys.exit(f'FAIL: clear left {got[1]}')
if not all(seen.values()):
    sys.exit(f'FAIL: the histories reached too little: {seen}')

# Arguments are decoded strictly: a fraction is not an integer.
bad = batch(f'{tmp}/args', 1_700_000_000_000, 'UTC', [{'cmd': 'history_top', 'args': {'limit': 1.5}},
                                                      {'cmd': 'history_clear', 'args': {'sinceMs': 'x'}}])
if any('err' not in b for b in bad):
    sys.exit(f'FAIL: ill-typed arguments accepted: {bad}')
print('history: ok', seen)
PY
