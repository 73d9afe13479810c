// The DevTools panel of the engine playground in a real engine against the
// MockShell: the elements tree, console and network rows from the session's
// DevTools records, and the debugger's breakpoints, steps and time travel.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { ENGINE, useEngine } from './harness.js';
import { bootDone, setField } from './page-steps.js';

let d;
const skipUnlessEngine = useEngine((driver) => {
  d = driver;
});

const callsOf = (cmd) => window.__mockShell.callsOf(cmd);
const texts = (selector) => [...document.querySelectorAll(selector)].map((el) => el.textContent);
const click = (selector) => document.querySelector(selector).click();
const controls = () => window.__mockShell.callsOf('engine_session_debugger_control');

async function openDevTools() {
  await d.open('devtools');
  await d.waitFor(bootDone);
  await d.evaluate(() => window.__mockShell.dispatch('open-url', 'ombrix://engine'));
  // The box render of the opening comes first: it would repaint the sources over the session.
  await d.waitFor(() => document.querySelector('[data-role="playground-counts"]'));
  await d.evaluate(click, '[data-role="playground-interactive"]');
  await d.waitFor(() => document.querySelector('[data-role="playground-devtools"]'));
  await d.evaluate(click, '[data-role="playground-devtools"]');
  await d.waitFor(() => document.querySelector('[data-role="devtools-panel"]'));
}

describe(`the DevTools panel in ${ENGINE}`, () => {
  it('lists the elements tree, the console and the network from the session records', async (t) => {
    if (skipUnlessEngine(t)) return;
    await openDevTools();
    // The root and two levels below it open: nodes down to depth 3 shown.
    await d.waitFor(() => document.querySelectorAll('[data-role="dom-node"]').length === 5);
    assert.deepEqual(await d.evaluate(texts, '[data-role="dom-label"]'), ['html', 'body', 'div#main.a.b', 'p', 'script']);
    assert.equal(await d.evaluate(() => document.querySelector('[data-role="devtools-status"]').textContent), '6 nodes');
    assert.deepEqual((await d.evaluate(callsOf, 'engine_session_devtools_record'))[0], { on: true, clear: false });

    await d.evaluate(click, '[data-role="dom-node"][data-id="2"]');
    await d.waitFor(() => document.querySelector('[data-role="dom-details"]'));
    assert.deepEqual(await d.evaluate(texts, '[data-role="dom-style"] span:first-child'), [
      'display',
      'margin',
      'margin-top',
      'padding',
      'z-index',
    ]);
    await d.evaluate(click, '[data-role="dom-node"][data-id="6"]');
    await d.waitFor(() => document.querySelector('[data-role="dom-no-box"]'));
    assert.deepEqual(await d.evaluate(texts, '[data-role="dom-attr"]'), ['src="/app.js"']);
    await d.evaluate(setField, ['[data-role="devtools-filter"]', 'DIV#MAIN']);
    await d.waitFor(() => document.querySelectorAll('[data-role="dom-hit"]').length === 1);
    await d.evaluate(setField, ['[data-role="devtools-filter"]', '']);

    await d.evaluate(click, '[data-role="devtools-tab-console"]');
    await d.waitFor(() => document.querySelectorAll('[data-role="console-row"]').length === 3);
    assert.deepEqual(await d.evaluate(texts, '[data-role="console-text"]'), ['booted', 'slow image', 'TypeError: x is undefined']);
    assert.equal(await d.evaluate(() => document.querySelector('[data-role="devtools-error-count"]').textContent), ' 1');
    await d.evaluate(click, '[data-role="devtools-errors-only"]');
    await d.waitFor(() => document.querySelectorAll('[data-role="console-row"]').length === 2);
    await d.evaluate(setField, ['[data-role="console-input"]', 'document.title']);
    await d.evaluate(() =>
      document.querySelector('[data-role="console-input"]').dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true })),
    );
    await d.waitFor(() => document.querySelectorAll('[data-role="console-output"]').length === 1);
    assert.deepEqual(await d.evaluate(texts, '[data-role="console-output"]'), ['‹ "Example"']);

    await d.evaluate(click, '[data-role="devtools-tab-network"]');
    await d.waitFor(() => document.querySelectorAll('[data-role="network-row"]').length === 3);
    assert.deepEqual(await d.evaluate(texts, '[data-role="network-name"]'), ['/', 'app.js', 'img']);
    assert.deepEqual(await d.evaluate(texts, '[data-role="network-status"]'), ['200', 'err', '200']);
    assert.deepEqual(await d.evaluate(texts, '[data-role="network-size"]'), ['1.5 kB', '0 B', 'cached']);
    assert.equal(
      await d.evaluate(() => document.querySelector('[data-role="network-footer"]').textContent),
      '3 requests, 2.5 kB transferred, 1 from cache, 16 ms on the network (and 2 earlier, not shown)',
    );
    // Polled while open.
    await d.waitFor(() => window.__mockShell.callsOf('engine_session_devtools').length >= 3);
  });

  it('sets and clears breakpoints, steps over, into and out, and a refused jump changes nothing', async (t) => {
    if (skipUnlessEngine(t)) return;
    await openDevTools();
    await d.evaluate(click, '[data-role="devtools-tab-debugger"]');
    await d.waitFor(() => document.querySelector('[data-role="debugger-tab"]'));
    for (let i = 0; i < 2; i += 1) {
      await d.evaluate(setField, ['[data-role="debugger-line"]', '12']);
      await d.waitFor(() => document.querySelector('[data-role="debugger-line"]').value === '12');
      await d.evaluate(click, '[data-role="debugger-add"]');
    }
    await d.evaluate(setField, ['[data-role="debugger-line"]', '0']);
    await d.evaluate(click, '[data-role="debugger-add"]');
    await d.waitFor(() => window.__mockShell.callsOf('engine_session_debugger_control').length === 2);
    assert.deepEqual(await d.evaluate(texts, '[data-role="debugger-breakpoint"]'), ['L12']);
    const sent = await d.evaluate(controls);
    assert.deepEqual(sent.map((c) => c.setBreakpoint), [12, 12]);
    assert.deepEqual(Object.keys(sent[0]).sort(), ['clearBreakpoint', 'clearBreakpoints', 'enable', 'interactive', 'pauseExceptions', 'resume', 'setBreakpoint']);

    // The debugger on: sources arrive; a click on line 12's gutter clears it.
    await d.evaluate(click, '[data-role="debugger-enable"]');
    await d.waitFor(() => document.querySelector('[data-role="debugger-source-line"][data-line="12"]'));
    await d.evaluate(click, '[data-role="debugger-source-line"][data-line="2"] [data-role="debugger-gutter"]');
    await d.evaluate(click, '[data-role="debugger-source-line"][data-line="12"] [data-role="debugger-gutter"]');
    await d.waitFor(() => document.querySelectorAll('[data-role="debugger-breakpoint"]').length === 0);
    assert.deepEqual((await d.evaluate(controls)).slice(3).map((c) => c.clearBreakpoint), [12], 'line 2 takes no breakpoint');

    await d.evaluate(click, '[data-role="debugger-stepping"]');
    for (const cmd of ['over', 'into', 'out']) {
      await d.waitFor((r) => document.querySelector(`[data-role="debugger-${r}"]`), cmd);
      await d.evaluate(click, `[data-role="debugger-${cmd}"]`);
    }
    await d.waitFor(() => window.__mockShell.callsOf('engine_session_debugger_step').length === 3);
    assert.deepEqual(await d.evaluate(callsOf, 'engine_session_debugger_step'), [{ cmd: 'over' }, { cmd: 'into' }, { cmd: 'out' }]);
    // A step shows "running" until the next poll brings the engine's pause back.
    await d.waitFor(() => document.querySelector('[data-role="debugger-status"]')?.textContent === 'paused (depth 2)');

    await d.waitFor(() => document.querySelectorAll('[data-role="debugger-pause"]').length === 2);
    assert.deepEqual(await d.evaluate(texts, '[data-role="debugger-pause"]'), ['1·L3', '2·L?']);
    const loads = await d.evaluate(() => window.__mockShell.callsOf('engine_session_load').length);
    await d.evaluate(click, '[data-role="debugger-pause"]');
    await d.waitFor(() => window.__mockShell.callsOf('engine_session_debugger_step_to').length === 1);
    assert.deepEqual(await d.evaluate(callsOf, 'engine_session_debugger_step_to'), [{ k: 1 }]);
    // Refused: the timeline stays and the page is not reloaded.
    await d.waitFor(() => window.__mockShell.callsOf('engine_session_debugger_timeline').length >= 3);
    assert.equal(await d.evaluate(() => document.querySelectorAll('[data-role="debugger-pause"]').length), 2);
    assert.equal(await d.evaluate(() => window.__mockShell.callsOf('engine_session_load').length), loads);
  });
});
