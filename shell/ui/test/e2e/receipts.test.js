// The render receipts page in a real engine against the MockShell: a seal
// with its receipt and the proposed capsule name, the save through the
// dialog, and the verdicts of two replays opened through the dialog.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { ENGINE, useEngine } from './harness.js';
import { bootDone, setField } from './page-steps.js';

let d;
const skipUnlessEngine = useEngine((driver) => {
  d = driver;
});

const callsOf = (cmd) => window.__mockShell.callsOf(cmd);
const text = (selector) => document.querySelector(selector)?.textContent ?? null;
const click = (selector) => document.querySelector(selector).click();

async function openReceipts() {
  await d.open('receipts');
  await d.waitFor(bootDone);
  await d.evaluate(() => window.__mockShell.dispatch('open-url', 'ombrix://receipt'));
  await d.waitFor(() => document.querySelector('[data-role="receipt-page"]'));
}

describe(`the render receipts page in ${ENGINE}`, () => {
  it('seals a page, proposes the host as the file name and saves through the dialog', async (t) => {
    if (skipUnlessEngine(t)) return;
    await openReceipts();
    await d.evaluate(setField, ['[data-role="receipt-width"]', '99a999']);
    await d.waitFor(() => document.querySelector('[data-role="receipt-width"]').value === '2560');
    await d.evaluate(setField, ['[data-role="receipt-width"]', '100']);
    await d.evaluate(() => document.querySelector('[data-role="receipt-url"]').focus());
    await d.waitFor(() => document.querySelector('[data-role="receipt-width"]').value === '320');
    await d.evaluate(setField, ['[data-role="receipt-url"]', '  http://127.0.0.1:8080/a  ']);
    await d.evaluate(click, '[data-role="receipt-seal"]');
    await d.waitFor(() => document.querySelector('[data-role="receipt-sealed"]'));
    assert.deepEqual(await d.evaluate(callsOf, 'capsule_capture'), [{ url: 'http://127.0.0.1:8080/a', width: 320 }]);
    assert.equal(await d.evaluate(text, '[data-role="receipt-sealed-line"]'), '✓ Sealed 2 resources, 1.5 KB');
    assert.equal(await d.evaluate(text, '[data-role="receipt-sealed-when"]'), 'Sealed no time recorded · seal #4 on this device.');
    assert.equal(await d.evaluate(text, '[data-role="receipt-id"]'), 'ab'.repeat(32));
    assert.equal(await d.evaluate(text, '[data-role="painted-caption"]'), '800 x 600 px, painted by the Ombrix engine');

    await d.evaluate(click, '[data-role="receipt-save"]');
    await d.waitFor(() => document.querySelector('[data-role="receipt-save"]')?.textContent === 'Saved');
    assert.deepEqual(await d.evaluate(callsOf, 'plugin:dialog|save'), [
      { options: { defaultPath: '127.0.0.1_8080.omcap', filters: [{ name: 'Ombrix Capsule', extensions: ['omcap'] }] } },
    ]);
    assert.deepEqual(await d.evaluate(callsOf, 'capsule_save'), [
      { path: '/home/u/127.0.0.1_8080.omcap', capsuleB64: 'T01CUklYQ0FQ' },
    ]);
  });

  it('verifies capsules opened through the dialog and shows each verdict', async (t) => {
    if (skipUnlessEngine(t)) return;
    await openReceipts();
    await d.evaluate(click, '[data-role="receipt-mode-verify"]');
    await d.waitFor(() => document.querySelector('[data-role="receipt-open"]'));
    // Cancelled: nothing replayed.
    await d.evaluate(click, '[data-role="receipt-open"]');
    await d.waitFor(() => window.__mockShell.callsOf('plugin:dialog|open').length === 1);
    await d.waitFor(() => document.querySelector('[data-role="receipt-open"]')?.textContent === 'Open a capsule to verify');
    assert.deepEqual(await d.evaluate(callsOf, 'capsule_replay_file'), []);

    // An array answer: its first path; the name after the last slash and backslash.
    await d.evaluate(click, '[data-role="receipt-open"]');
    await d.waitFor(() => document.querySelector('[data-role="capsule-verdict"]'));
    assert.deepEqual(await d.evaluate(callsOf, 'capsule_replay_file'), [{ path: '/home/u/caps\\page.omcap' }]);
    assert.equal(await d.evaluate(text, '[data-role="verdict-badge"]'), 'VERIFIED');
    assert.equal(await d.evaluate(text, '[data-role="verdict-file"]'), 'page.omcap');
    assert.equal(await d.evaluate(text, '[data-role="verdict-fingerprint"]'), 'differs from capture');
    assert.equal(await d.evaluate(text, '[data-role="verdict-seq"]'), '#4 on the sealing device');
    assert.equal(await d.evaluate(text, '[data-role="receipt-id"]'), 'cd'.repeat(32));

    // No receipt: NO SEAL even though the pixels match.
    await d.evaluate(click, '[data-role="receipt-open"]');
    await d.waitFor(() => document.querySelector('[data-role="verdict-file"]')?.textContent === 'old.omcap');
    assert.equal(await d.evaluate(text, '[data-role="verdict-badge"]'), 'NO SEAL');
    assert.equal(await d.evaluate(text, '[data-role="verdict-fingerprint"]'), 'matches capture');
    assert.equal(await d.evaluate(text, '[data-role="verdict-time"]'), 'no time recorded');
    assert.equal(await d.evaluate(() => document.querySelector('[data-role="receipt-id"]')), null);
  });
});
