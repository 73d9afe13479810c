#!/usr/bin/env bash
# Window sessions from outside: random save, delete, bootstrap and claim
# sequences run through ombrix-store batch and are compared with a small model.
set -euo pipefail
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 - "$STORE" "$tmp" <<'PY'
import json, random, subprocess, sys

store, tmp = sys.argv[1], sys.argv[2]
NEWTAB = '{"tabs":[{"url":"ombrix://newtab"}]}'
SNAPSHOTS = ['{"tabs":[{"url":"https://a.test/"}]}', '{"tabs":[{"url":"https://b.test/"},{"url":"ombrix://newtab"}]}',
             NEWTAB, '{"tabs":[]}', 'not-json', '{"tabs":[{"url":5}]}', '{"tabs":"x"}']
LABELS = ['main', 'win-1', 'win-2', 'win-3']

def blank(text):
    try:
        v = json.loads(text)
    except ValueError:
        return True
    if not isinstance(v, dict) or not isinstance(v.get('tabs'), list):
        return True
    return not any(isinstance(t, dict) and isinstance(t.get('url'), str) and t['url'] != 'ombrix://newtab'
                   for t in v['tabs'])

class Model:
    def __init__(self):
        self.rows = {}  # label -> [data, updated_at, orphan]

    def run(self, cmd, args, now):
        if cmd == 'session_save':
            self.rows[args['winLabel']] = [args['data'], now, 0]
            return None
        if cmd == 'session_delete':
            self.rows.pop(args['winLabel'], None)
            return None
        if cmd == 'session_bootstrap':
            data = self.rows['main'][0] if 'main' in self.rows else None
            if data is None and self.rows:
                label = max(self.rows, key=lambda l: self.rows[l][1])
                data = self.rows.pop(label)[0]
            for label in [l for l in self.rows if l != 'main' and blank(self.rows[l][0])]:
                del self.rows[label]
            for label in self.rows:
                if label != 'main':
                    self.rows[label][2] = 1
            return {'data': data, 'orphan_count': sum(r[2] for r in self.rows.values())}
        if cmd == 'session_claim_orphan':
            orphans = [l for l in self.rows if self.rows[l][2] == 1]
            if not orphans:
                return None
            label = max(orphans, key=lambda l: self.rows[l][1])
            data = self.rows.pop(label)[0]
            self.rows[args['winLabel']] = [data, now, 0]
            return data
        raise ValueError(cmd)

def batch(data_dir, now, lines):
    out = subprocess.run([store, '--data-dir', data_dir, '--credentials', 'none', '--now', str(now), 'batch', '-'],
                         input='\n'.join(json.dumps(l) for l in lines) + '\n', capture_output=True, text=True,
                         check=True).stdout.splitlines()
    return [json.loads(l) for l in out]

rng = random.Random(20261217)
seen = {'claimed': 0, 'orphans': 0}
for seq in range(2):
    data_dir = f'{tmp}/seq{seq}'
    model = Model()
    now = 1000
    # Every sequence starts from a few saved windows, so bootstraps leave orphans to claim.
    for label in rng.sample(LABELS, 3):
        now += 1
        kept = [{'cmd': 'session_save', 'args': {'winLabel': label, 'data': rng.choice(SNAPSHOTS)}}]
        for line, answer in zip(kept, batch(data_dir, now, kept)):
            model.run(line['cmd'], line['args'], now)
    for step in range(10):
        now += rng.randint(1, 50)
        # Saves and claims stamp `now`: one of them per run, so newest-first choices never tie.
        kept = []
        timed_done = False
        for _ in range(rng.randint(1, 4)):
            r = rng.random()
            if r < 0.7 and not timed_done:
                timed_done = True
                if rng.random() < 0.5:
                    kept.append({'cmd': 'session_save',
                                 'args': {'winLabel': rng.choice(LABELS), 'data': rng.choice(SNAPSHOTS)}})
                else:
                    kept.append({'cmd': 'session_claim_orphan', 'args': {'winLabel': 'win-' + str(rng.randint(1, 12))}})
            elif r < 0.9:
                kept.append({'cmd': 'session_bootstrap', 'args': {}})
            else:
                kept.append({'cmd': 'session_delete', 'args': {'winLabel': rng.choice(LABELS + ['nobody'])}})
        got = batch(data_dir, now, kept)
        for line, answer in zip(kept, got):
            want = {'ok': model.run(line['cmd'], line['args'], now)}
            if answer != want:
                sys.exit(f'FAIL seq {seq} step {step}: {line} gave {answer}, want {want}')
            v = want['ok']
            if line['cmd'] == 'session_claim_orphan' and v is not None:
                seen['claimed'] += 1
            if line['cmd'] == 'session_bootstrap' and v['orphan_count'] > 0:
                seen['orphans'] += 1
# The sequences must reach the interesting states, or they check little.
if not seen['claimed'] or not seen['orphans']:
    sys.exit(f'FAIL: sequences never claimed or orphaned anything: {seen}')
print('sessions: ok', seen)
PY
