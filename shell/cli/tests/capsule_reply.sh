#!/usr/bin/env bash
# Capsule replies from outside: random field values written by ombrix-store
# capsule-reply, compared with Python's compact json.dumps, which follows the
# same escape rule.
set -euo pipefail
python3 - "$STORE" <<'PY'
import json, random, subprocess, sys

store = sys.argv[1]
rng = random.Random(8733)
CHARS = ['a', '\n', '\r', '\t', '\b', '\f', '\x00', '\x1f', '\x7f', '/', '"', '\\', '\u00e9', '\u2014', '\U0001f600']

def text():
    return ''.join(rng.choice(CHARS) for _ in range(rng.randint(0, 12)))

def u64():
    return rng.choice([0, 1, 2**32, 2**53 + 1, 2**64 - 1, rng.randrange(2**64)])

def u32():
    return rng.choice([0, 1, 2**32 - 1, rng.randrange(2**32)])

def capture():
    return {'receiptId': text(), 'receiptText': text(), 'capsuleB64': text(), 'pngBase64': text(), 'width': u32(),
            'height': u32(), 'entryUrl': text(), 'resourceCount': u64(), 'byteLen': u64(), 'sealedAt': u64(),
            'seq': u64()}

def replay():
    return {'verified': rng.random() < 0.5, 'receiptOk': rng.choice([None, True, False]), 'receiptId': text(),
            'entryUrl': text(), 'width': u32(), 'height': u32(), 'pngBase64': text(), 'resourceCount': u64(),
            'sealedAt': u64(), 'seq': u64()}

def run(kind, fields):
    # Keys shuffled: the writer's order is its own.
    items = list(fields.items())
    rng.shuffle(items)
    return subprocess.run([store, 'capsule-reply', kind, '-'], input=json.dumps(dict(items)).encode(),
                          capture_output=True)

for i in range(40):
    kind, fields = ('capture', capture()) if i % 2 else ('replay', replay())
    want = json.dumps(fields, ensure_ascii=False, separators=(',', ':')).encode() + b'\n'
    got = run(kind, fields)
    if got.returncode != 0 or got.stdout != want:
        sys.exit(f'{kind} {fields!r}: got {got.stdout!r} {got.stderr!r}, want {want!r}')

# A missing field, an out-of-range width and a fraction are refused.
bad = [('capture', {k: v for k, v in capture().items() if k != 'seq'}), ('replay', dict(replay(), width=2**32)),
       ('capture', dict(capture(), byteLen=1.5)), ('replay', dict(replay(), seq=-1)), ('replay', dict(replay(), seq=2**64))]
for kind, fields in bad:
    got = run(kind, fields)
    if got.returncode != 1 or got.stdout or not got.stderr:
        sys.exit(f'{kind} {fields!r} was accepted: {got!r}')
print('capsule_reply: ok')
PY
