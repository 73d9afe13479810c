#!/usr/bin/env bash
# Research projects from outside: the export example decoded and compared byte
# for byte with its golden, the filter and an unknown project's error.
set -euo pipefail
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 - "$STORE" "$tmp" <<'PY'
import json, subprocess, sys

store, tmp = sys.argv[1], sys.argv[2]

def batch(now, lines):
    out = subprocess.run([store, '--data-dir', tmp + '/d', '--credentials', 'none', '--now', str(now), 'batch', '-'],
                         input=''.join(json.dumps({'cmd': c, 'args': a}) + '\n' for c, a in lines),
                         capture_output=True, text=True, check=True).stdout
    return [json.loads(l) for l in out.splitlines()]

def expect(got, want, what):
    if got != want:
        sys.exit(f'{what}: got {got!r}, want {want!r}')

batch(1000, [('research_create_project', {'id': 'r', 'name': 'Reading', 'color': 'indigo'}),
             ('research_capture', {'projectId': 'r', 'url': 'p2', 'title': 'Second', 'domain': 'd', 'favicon': None})])
batch(2000, [('research_capture', {'projectId': 'r', 'url': 'p1', 'title': '', 'domain': 'd', 'favicon': 'f'})] * 3 +
            [('research_add_clipping', {'id': 'c', 'projectId': 'r', 'pageUrl': 'p1', 'pageTitle': '',
                                        'text': 'alpha\nbeta', 'note': 'check this'}),
             ('research_bump_dwell', {'projectId': 'r', 'url': 'p1', 'dwellMs': 1500})])
golden = ('# Reading\n\n_Ombrix Browser research project \u2014 2 pages, 1 clippings, exported locally._\n\n'
          '## Clippings\n\n> alpha\n> beta\n>\n> \u2014 [p1](p1)\n\ncheck this\n\n## Sources\n\n'
          '- [p1](p1) \u2014 3 visit(s)\n- [Second](p2) \u2014 1 visit(s)\n')
out = subprocess.run([store, '--data-dir', tmp + '/d', '--credentials', 'none', 'call', 'research_export_markdown',
                      '{"projectId":"r"}'], capture_output=True, check=True).stdout
expect(json.loads(out).encode(), golden.encode(), 'export')

[listed, data, filtered, unknown, missing] = batch(3000, [
    ('research_list_projects', {}), ('research_project_data', {'projectId': 'r', 'query': None}),
    ('research_project_data', {'projectId': 'r', 'query': 'ALPHA'}),
    ('research_export_markdown', {'projectId': 'nobody'}), ('research_capture', {'projectId': 'r'})])
expect(listed, {'ok': [{'id': 'r', 'name': 'Reading', 'color': 'indigo', 'description': '', 'createdAt': 1000,
                        'pageCount': 2, 'clipCount': 1}]}, 'list')
pages = data['ok']['pages']
expect([(p['url'], p['favicon'], p['visitCount'], p['dwellMs'], p['firstVisited']) for p in pages],
       [('p1', 'f', 3, 1500, 2000), ('p2', None, 1, 0, 1000)], 'pages')
expect(filtered['ok']['pages'], [], 'filtered pages')
expect([c['id'] for c in filtered['ok']['clippings']], ['c'], 'filtered clippings')
expect(unknown, {'err': 'Query returned no rows'}, 'unknown project')
expect('err' in missing, True, 'missing argument')
print('research: ok')
PY
