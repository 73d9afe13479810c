// Split view in a real engine against the MockShell: the divider dragged by
// real pointer input and the tab web views put away while an overlay is open.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { ENGINE, useEngine } from './harness.js';
import { bootDone, hoverAndClick, openWebPage } from './page-steps.js';

let d;
const skipUnlessEngine = useEngine((driver) => {
  d = driver;
});

const GAP = 30;
const lastLayout = () => window.__mockShell.callsOf('layout_webviews').pop()?.layouts ?? null;
const contentBox = () => {
  const r = document.querySelector('[data-role="content"]').getBoundingClientRect();
  return { left: r.left, top: r.top, width: r.width, height: r.height };
};

const openPage = (url, title) => openWebPage(d, url, title);

// The last layout once it places exactly these tabs, in this order.
const layoutOf = (ids) =>
  d.waitFor((want) => {
    const l = window.__mockShell.callsOf('layout_webviews').pop()?.layouts;
    return l && l.map((x) => x.tabId).join(' ') === want.join(' ') ? l : null;
  }, ids);

describe(`split view (${ENGINE})`, () => {
  it('drags the divider no further than 0.2 of the width and hides both panes under an overlay', async (t) => {
    if (skipUnlessEngine(t)) return;
    await d.open('tabs');
    await d.waitFor(bootDone);
    const a = await openPage('https://left.example/', 'Left');
    const b = await openPage('https://right.example/', 'Right');

    await hoverAndClick(d, '[data-role="split"]', '[data-role="split"]');
    await d.waitFor(() => document.querySelector('[data-role="split-divider"]'));
    const box = await d.evaluate(contentBox);
    const half = await layoutOf([b, a]);
    const leftHalf = Math.round((box.width - GAP) * 0.5);
    assert.deepEqual(
      half.map((l) => [l.rect.x, l.rect.width]),
      [[box.left, leftHalf], [box.left + leftHalf + GAP, box.width - GAP - leftHalf]],
    );

    // A press on the strip below its buttons, then a drag past the window's left edge.
    const grip = await d.evaluate(() => {
      const r = document.querySelector('[data-role="split-divider"]').getBoundingClientRect();
      return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height * 0.7) };
    });
    const path = [['move', grip.x, grip.y], ['pause', 30], ['down', 'left']];
    for (let i = 1; i <= 8; i++) path.push(['move', Math.round(grip.x - ((grip.x - 1) * i) / 8), grip.y], ['pause', 20]);
    path.push(['up', 'left']);
    await d.pointer(path);
    const leftMin = Math.round((box.width - GAP) * 0.2);
    const narrow = await d.waitFor((w) => {
      const l = window.__mockShell.callsOf('layout_webviews').pop()?.layouts;
      return l?.length === 2 && l[0].rect.width === w ? l : null;
    }, leftMin);
    assert.equal(narrow[1].rect.width, box.width - GAP - leftMin);
    assert.equal(await d.evaluate(() => document.querySelector('[data-role="split-divider"]').style.left), `${leftMin}px`);
    assert.equal(await d.evaluate(() => document.body.style.cursor), '', 'the release ends the drag');

    // The pane chooser is an overlay: no web view shows while it is open.
    await hoverAndClick(d, '[data-role="split-choose"]', '[data-role="split-choose"]');
    await d.waitFor(() => document.querySelector('[data-role="pane-chooser"]'));
    await d.waitFor(() => window.__mockShell.callsOf('layout_webviews').pop()?.layouts.length === 0);
    assert.equal(
      await d.evaluate(() => document.querySelector('[data-role="pane-chooser"]').textContent),
      'Show on the rightOpen another tab to place it here.',
    );
    // A press outside the chooser closes it and both panes come back.
    await d.pointer([['move', Math.round(box.left + box.width - 40), Math.round(box.top + box.height - 40)], ['pause', 30], ['down', 'left'], ['up', 'left']]);
    await d.waitFor(() => !document.querySelector('[data-role="pane-chooser"]'));
    assert.deepEqual((await layoutOf([b, a])).map((l) => l.rect.width), narrow.map((l) => l.rect.width));

    // So is the application menu.
    await hoverAndClick(d, '[data-role="menu-button"]', '[data-role="menu-button"]');
    await d.waitFor(() => document.querySelector('[data-role="menu-item"]'));
    await d.waitFor(() => window.__mockShell.callsOf('layout_webviews').pop()?.layouts.length === 0);
    await d.press('Escape');
    await d.waitFor(() => !document.querySelector('[data-role="menu-item"]'));
    await layoutOf([b, a]);
    assert.ok((await d.evaluate(lastLayout)).every((l) => l.rect.width > 0));
  });
});
