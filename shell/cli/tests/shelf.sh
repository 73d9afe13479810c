#!/usr/bin/env bash
# Bookmarks and downloads from outside: random put, delete, start, finish and
# clear sequences run through ombrix-store batch, compared with a small model.
set -euo pipefail
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 - "$STORE" "$tmp" <<'PY'
import json, random, subprocess, sys

store, tmp = sys.argv[1], sys.argv[2]
IDS = ['a', 'b', 'c', 'd', 'e']
OPT = [None, '', 'x', 'a', 'b']

class Model:
    def __init__(self):
        self.bookmarks = {}
        self.downloads = {}
        self.started = []  # ids in start order (times strictly grow)

    def run(self, cmd, a, now):
        if cmd == 'bookmark_put':
            old = self.bookmarks.get(a['id'])
            self.bookmarks[a['id']] = {'id': a['id'], 'parentId': a['parentId'], 'idx': a['idx'], 'url': a['url'],
                                       'title': a['title'], 'favicon': a['favicon'],
                                       'createdAt': old['createdAt'] if old else now}
        elif cmd == 'bookmark_delete':
            for k in [k for k, v in self.bookmarks.items() if k == a['id'] or v['parentId'] == a['id']]:
                del self.bookmarks[k]
        elif cmd == 'bookmarks_all':
            rows = sorted(self.bookmarks.values(),
                          key=lambda r: (r['parentId'] is not None, (r['parentId'] or '').encode(), r['idx']))
            return {'ok': rows}
        elif cmd == 'download_started':
            if a['id'] in self.downloads:
                return {'err': 'UNIQUE constraint failed: downloads.id'}
            self.downloads[a['id']] = {'id': a['id'], 'url': a['url'], 'path': a['path'], 'startedAt': now,
                                       'finishedAt': None, 'success': None}
        elif cmd == 'download_finished':
            d = self.downloads.get(a['id'])
            if d:
                d['finishedAt'], d['success'] = now, a['success']
                if a['path'] is not None:
                    d['path'] = a['path']
        elif cmd == 'downloads_list':
            rows = sorted(self.downloads.values(), key=lambda r: -r['startedAt'])
            return {'ok': rows if a['limit'] < 0 else rows[:a['limit']]}
        elif cmd == 'downloads_clear':
            self.downloads = {k: v for k, v in self.downloads.items() if v['finishedAt'] is None}
        return {'ok': None}

def batch(data_dir, now, lines):
    out = subprocess.run([store, '--data-dir', data_dir, '--credentials', 'none', '--now', str(now), 'batch', '-'],
                         input=''.join(json.dumps(l) + '\n' for l in lines), capture_output=True, text=True,
                         check=True).stdout
    return [json.loads(l) for l in out.splitlines()]

def random_line(rng, step):
    r = rng.random()
    if r < 0.3:
        # Distinct positions (step is unique) keep the listing free of ties within a parent.
        return {'cmd': 'bookmark_put', 'args': {'id': rng.choice(IDS), 'parentId': rng.choice(OPT),
                'idx': rng.randint(-2, 40) * 1000 + step, 'url': rng.choice(OPT), 'title': rng.choice(['T', '', 'ü]']),
                'favicon': rng.choice(OPT)}}
    if r < 0.4:
        return {'cmd': 'bookmark_delete', 'args': {'id': rng.choice(IDS)}}
    if r < 0.5:
        return {'cmd': 'bookmarks_all', 'args': {}}
    if r < 0.65:
        return {'cmd': 'download_started', 'args': {'id': rng.choice(IDS), 'url': 'https://d.test/' + str(step),
                'path': '/tmp/' + str(step)}}
    if r < 0.8:
        return {'cmd': 'download_finished', 'args': {'id': rng.choice(IDS + ['zz']),
                'path': rng.choice([None, '/final']), 'success': rng.random() < 0.5}}
    if r < 0.92:
        return {'cmd': 'downloads_list', 'args': {'limit': rng.choice([-1, 0, 1, 3, 100])}}
    return {'cmd': 'downloads_clear', 'args': {}}

rng = random.Random(871)
for seq in range(2):
    data_dir = f'{tmp}/seq{seq}'
    model = Model()
    now = 1000
    for step in range(16):
        now += rng.randint(1, 9)
        # One start per run: starts at one time would tie in the newest-first listing.
        lines = []
        for _ in range(rng.randint(1, 6)):
            line = random_line(rng, step * 10 + len(lines))
            if line['cmd'] != 'download_started' or all(l['cmd'] != 'download_started' for l in lines):
                lines.append(line)
        got = batch(data_dir, now, lines)
        for line, answer in zip(lines, got, strict=True):
            want = model.run(line['cmd'], line['args'], now)
            if answer != want:
                sys.exit(f'seq {seq} step {step} {line}: got {answer}, want {want}')
print('shelf: ok')
PY
