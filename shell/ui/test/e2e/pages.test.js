// The internal pages in a real engine against the MockShell: the history
// page's dashboard, its visit search and removal, the bookmarks page's tree
// with filtering, renaming and deleting, and the downloads page's rows and the
// opener calls of its buttons.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { ENGINE, useEngine } from './harness.js';
import { callsSince, hoverAndClick as hoverAndClickWith, openPage as openInternalPage, setField } from './page-steps.js';

let d;
const skipUnlessEngine = useEngine((driver) => {
  d = driver;
});

const callsOf = (cmd) => window.__mockShell.callsOf(cmd);
const texts = (selector) => [...document.querySelectorAll(selector)].map((el) => el.textContent);
const openPage = (action, role) => openInternalPage(d, 'pages', action, role);
const hoverAndClick = (hover, target) => hoverAndClickWith(d, hover, target);

describe(`the internal pages in ${ENGINE}`, () => {
  it('draws the history dashboard from the shell’s statistics, searches visits and removes one', async (t) => {
    if (skipUnlessEngine(t)) return;
    const mark = await openPage('history', 'history-page');
    await d.waitFor(() => document.querySelectorAll('[data-role="chart-days"] [data-role="bar"]').length === 30);
    assert.equal(await d.evaluate(() => document.querySelector('[data-role="page-title"]').textContent), 'History');
    assert.deepEqual(await d.evaluate(texts, '[data-role="stat-value"]'), ['187', '12', '8 PM', 'Nov 2025']);
    assert.deepEqual(await d.evaluate(texts, '[data-role="chart-note"]'), [
      'Peak 15 on Dec 30',
      'Most active at 8 PM',
      'Thursday is busiest',
      '12 in total',
    ]);
    assert.deepEqual(await d.evaluate(texts, '[data-role="chart-days"] [data-role="bar-label"]').then((l) => l.filter(Boolean)), [
      'Dec 7',
      'Dec 12',
      'Dec 17',
      'Dec 22',
      'Dec 27',
      'Jan 1',
    ]);
    // Once per opening of the page.
    assert.equal((await d.evaluate(callsSince, [mark, 'history_stats'])).length, 1);

    await d.evaluate(setField, ['[data-role="history-search"]', 'docs']);
    await d.waitFor(() => document.querySelectorAll('[data-role="visit-row"]').length === 2);
    assert.deepEqual(await d.evaluate(callsOf, 'history_recent'), [{ limit: 300, offset: 0, query: 'docs' }]);
    // A visit without a title shows its address.
    assert.deepEqual(await d.evaluate(texts, '[data-role="visit-title"]'), ['Docs guide', 'https://docs.example/api']);

    await hoverAndClick('[data-role="visit-row"][data-id="41"]', '[data-role="visit-row"][data-id="41"] [data-role="visit-remove"]');
    await d.waitFor(() => document.querySelectorAll('[data-role="visit-row"]').length === 1);
    assert.deepEqual(await d.evaluate(callsOf, 'history_delete_visit'), [{ id: 41 }]);
    assert.deepEqual(await d.evaluate(callsOf, 'history_recent'), [
      { limit: 300, offset: 0, query: 'docs' },
      { limit: 300, offset: 0, query: 'docs' },
    ]);
    // The remove button does not open the visit.
    assert.deepEqual(await d.evaluate(callsOf, 'create_tab').then((c) => c.map((a) => a.url)), [], 'no web page opened');

    // Only spaces: the dashboard again, and no further search.
    await d.evaluate(setField, ['[data-role="history-search"]', '   ']);
    await d.waitFor(() => document.querySelector('[data-role="history-dashboard"]'));
    await new Promise((r) => setTimeout(r, 300));
    assert.equal((await d.evaluate(callsOf, 'history_recent')).length, 2);
  });

  it('lists the bookmark tree, filters it, renames and deletes', async (t) => {
    if (skipUnlessEngine(t)) return;
    await openPage('bookmarks', 'bookmarks-page');
    await d.waitFor(() => document.querySelectorAll('[data-role="bookmark-row"]').length === 4);
    const tree = () => ({
      top: [...document.querySelectorAll('[data-role="bookmarks-top"] [data-role="bookmark-title"]')].map((el) => el.textContent),
      folders: [...document.querySelectorAll('[data-role="bookmark-folder"]')].map((f) => [
        f.querySelector('[data-role="folder-title"]')?.textContent,
        [...f.querySelectorAll('[data-role="bookmark-title"]')].map((el) => el.textContent),
        !!f.querySelector('[data-role="folder-empty"]'),
      ]),
    });
    // A bookmark whose folder is gone is listed at the top; a nested folder is a section of its own.
    assert.deepEqual(await d.evaluate(tree), {
      top: ['Alpha', 'Lost'],
      folders: [
        ['Work', ['Beta'], false],
        ['Deep', ['Gamma'], false],
      ],
    });

    await d.evaluate(setField, ['[data-role="bookmarks-filter"]', 'GAMMA']);
    await d.waitFor(() => !document.querySelector('[data-role="bookmarks-top"]'));
    assert.deepEqual(await d.evaluate(tree), {
      top: [],
      folders: [
        ['Work', [], true],
        ['Deep', ['Gamma'], false],
      ],
    });
    await d.evaluate(setField, ['[data-role="bookmarks-filter"]', '']);
    await d.waitFor(() => document.querySelector('[data-role="bookmarks-top"]'));

    // Rename through the row's button: the field takes the focus with the title selected.
    await hoverAndClick('[data-role="bookmark-row"][data-id="bm-a"]', '[data-role="bookmark-row"][data-id="bm-a"] [aria-label="Rename bookmark"]');
    await d.waitFor(() => document.activeElement?.dataset.role === 'rename-field');
    await d.type('Alpha home\n');
    const put = await d.waitFor(() => window.__mockShell.callsOf('bookmark_put')[0]);
    assert.deepEqual(put, { id: 'bm-a', parentId: null, idx: 1, url: 'https://alpha.example/', title: 'Alpha home', favicon: null });
    await d.waitFor(() => !document.querySelector('[data-role="rename-field"]'));
    assert.deepEqual((await d.evaluate(tree)).top, ['Alpha home', 'Lost']);
    assert.equal((await d.evaluate(callsOf, 'create_tab')).length, 0, 'renaming opened nothing');

    // Deleting a folder takes its direct children with it.
    await d.evaluate(() =>
      document.querySelector('[data-role="bookmark-folder"][data-id="bm-deep"] [aria-label="Delete folder"]').click(),
    );
    await d.waitFor(() => !document.querySelector('[data-role="bookmark-folder"][data-id="bm-deep"]'));
    assert.deepEqual(await d.evaluate(callsOf, 'bookmark_delete'), [{ id: 'bm-deep' }]);
    assert.deepEqual((await d.evaluate(tree)).folders, [['Work', ['Beta'], false]]);

    // A click on a row opens the bookmark in a new tab.
    await d.click('[data-role="bookmark-row"][data-id="bm-b"]');
    const created = await d.waitFor(() => window.__mockShell.callsOf('create_tab')[0]);
    assert.equal(created.url, 'https://beta.example/page');
  });

  it('lists the downloads with their state and opens a finished one through the opener', async (t) => {
    if (skipUnlessEngine(t)) return;
    await openPage('downloads', 'downloads-page');
    await d.waitFor(() => document.querySelectorAll('[data-role="download-row"]').length === 3);
    const rows = () =>
      [...document.querySelectorAll('[data-role="download-row"]')].map((r) => [
        r.querySelector('[data-role="download-name"]').textContent,
        r.querySelector('[data-role="download-sub"]').textContent,
        r.querySelector('[data-role="download-state"]').dataset.state,
        !!r.querySelector('[data-role="download-open"]'),
      ]);
    assert.deepEqual(await d.evaluate(rows), [
      ['big.iso', 'files.example · downloading...', 'progress', false],
      ['report.pdf', 'files.example', 'done', true],
      ['broken.zip', 'files.example · failed', 'failed', false],
    ]);

    await hoverAndClick('[data-role="download-row"][data-id="dl-ok"]', '[data-role="download-open"]');
    await d.waitFor(() => window.__mockShell.callsOf('plugin:opener|open_path').length === 1);
    assert.deepEqual(await d.evaluate(callsOf, 'plugin:opener|open_path'), [{ path: '/home/u/Downloads/report.pdf' }]);
    await hoverAndClick('[data-role="download-row"][data-id="dl-ok"]', '[data-role="download-reveal"]');
    await d.waitFor(() => window.__mockShell.callsOf('plugin:opener|reveal_item_in_dir').length === 1);
    assert.deepEqual(await d.evaluate(callsOf, 'plugin:opener|reveal_item_in_dir'), [{ paths: ['/home/u/Downloads/report.pdf'] }]);

    await d.click('[data-role="downloads-clear"]');
    await d.waitFor(() => document.querySelectorAll('[data-role="download-row"]').length === 1);
    assert.equal((await d.evaluate(callsOf, 'downloads_clear')).length, 1);
    assert.deepEqual((await d.evaluate(rows))[0].slice(0, 1), ['big.iso']);
  });
});
