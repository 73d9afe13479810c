import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { MotionGlobalConfig } from 'motion/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeShell } from './fake-shell.js';
import EnginePlayground from '../src/pages/engine/EnginePlayground.jsx';
import { engineSessionUrl, setEngineSessionUrl } from '../src/pages/engine/engine-view-model.js';
import {
  EMPTY_HISTORY,
  canGoBack,
  canGoForward,
  drawBoxTree,
  framePoint,
  isSessionKey,
  normaliseAddress,
  pushHistory,
} from '../src/pages/engine/playground-model.js';
import { settingsStore } from '../src/state/settings-store.js';

globalThis.IS_REACT_ACT_ENVIRONMENT = true;
MotionGlobalConfig.skipAnimations = true;

describe('the playground arithmetic', () => {
  it('puts https in front of an address without a web scheme', () => {
    expect(normaliseAddress('  example.test/a ')).toBe('https://example.test/a');
    expect(normaliseAddress('HTTP://x.test/')).toBe('HTTP://x.test/');
    expect(normaliseAddress('ftp://x.test/')).toBe('https://ftp://x.test/');
  });

  it('drops the entries after the current one when a new address is visited', () => {
    let h = EMPTY_HISTORY;
    expect([canGoBack(h), canGoForward(h)]).toEqual([false, false]);
    for (const u of ['A', 'B', 'C']) h = pushHistory(h, u);
    h = { ...h, index: 0 };
    expect([canGoBack(h), canGoForward(h)]).toEqual([false, true]);
    h = pushHistory(h, 'D');
    expect(h).toEqual({ list: ['A', 'D'], index: 1 });
  });

  it('scales a click on the shown image to the frame, and sends only typing keys', () => {
    expect(framePoint({ left: 10, top: 20, width: 400, height: 300 }, { width: 800, height: 600 }, 210, 170)).toEqual({ x: 400, y: 300 });
    const sent = ['a', ' ', 'Backspace', 'Enter', 'Delete'];
    const kept = ['ArrowDown', 'Tab', 'Escape', 'F5', 'Shift'];
    expect(sent.every(isSessionKey)).toBe(true);
    expect(kept.some(isSessionKey)).toBe(false);
  });

  it('fills backgrounds, outlines other blocks but the body, and writes texts', () => {
    const ops = [];
    const ctx = new Proxy(
      {},
      {
        get: (_, k) => (k === 'font' || k === 'fillStyle' || k === 'strokeStyle' || k === 'textBaseline' ? undefined : (...a) => ops.push([k, ...a])),
        set: (_, k, v) => (ops.push([`=${k}`, v]), true),
      },
    );
    const canvas = { clientWidth: 300, width: 0, height: 0, style: {}, getContext: () => ctx };
    const h = drawBoxTree(
      canvas,
      [
        { x: 0, y: 0, width: 300, height: 500, kind: 'block', tag: 'body', background: 'transparent' },
        { x: 10, y: 10, width: 100, height: 40, kind: 'block', tag: 'div', background: '#5b5bf6', text: ' Flex ', color: '#fff', fontSize: 20, fontWeight: '700' },
        { x: 10, y: 60, width: 100, height: 40, kind: 'block', tag: 'p' },
      ],
      2,
    );
    expect(h).toBe(524);
    expect([canvas.width, canvas.height, canvas.style.height]).toEqual([600, 1048, '524px']);
    expect(ops.filter((o) => o[0] === 'fillRect')).toEqual([['fillRect', 10, 10, 100, 40]]);
    expect(ops.filter((o) => o[0] === 'strokeRect')).toEqual([['strokeRect', 10.5, 60.5, 99, 39]]);
    expect(ops.find((o) => o[0] === '=font')[1]).toBe('bold 20px "DM Sans", system-ui, sans-serif');
    expect(ops.find((o) => o[0] === 'fillText')).toEqual(['fillText', 'Flex', 12, 30]);
  });
});

describe('the engine playground page', () => {
  let root;
  let container;
  let calls;
  const frame = (extra = {}) => ({ pngBase64: 'AAAA', width: 800, height: 600, links: [], videoMs: 0, ...extra });

  beforeEach(async () => {
    settingsStore.setState({ developerMode: true });
    calls = installFakeShell({
      engine_render: { engine: 'Ombrix', nodeCount: 9, boxes: [] },
      engine_eval_js: { ok: true, value: '610', output: ['fib(0..9): 0,1,1,2,3,5,8,13,21,34', 'Math.max: 41'], error: '' },
      engine_session_load_url: frame(),
      engine_session_click: frame({ navHref: 'mailto:a@b.test', pngBase64: 'BBBB' }),
    });
    container = document.createElement('div');
    document.body.appendChild(container);
    root = createRoot(container);
    await act(async () => root.render(<EnginePlayground />));
  });
  afterEach(async () => {
    await act(async () => root.unmount());
    container.remove();
    settingsStore.setState({ developerMode: false });
    delete window.webkit;
  });
  const wait = (ms) => act(async () => new Promise((r) => setTimeout(r, ms)));
  const q = (role) => container.querySelector(`[data-role="${role}"]`);

  it('renders the boxes and runs the script once 250 ms after opening', async () => {
    expect(calls.some((c) => c.cmd === 'engine_render')).toBe(false);
    await wait(300);
    expect(calls.filter((c) => c.cmd === 'engine_render').length).toBe(1);
    expect(calls.find((c) => c.cmd === 'engine_eval_js').args.source).toContain('fib(15)');
    expect([...container.querySelectorAll('[data-role="playground-console-line"]')].map((l) => l.textContent)).toEqual([
      '› fib(0..9): 0,1,1,2,3,5,8,13,21,34',
      '› Math.max: 41',
    ]);
    expect(q('playground-script-value').textContent).toBe('= 610');
    expect(q('playground-counts').textContent).toBe('0 boxes · 9 DOM nodes');
  });

  it('browses a site as the live session, clears the engine view record and keeps a mail link reply on screen', async () => {
    // After the opening's box render, which would repaint a shown image.
    await wait(300);
    setEngineSessionUrl('https://held.test/');
    await act(async () => q('playground-browse').click());
    await wait(0);
    expect(engineSessionUrl()).toBeNull();
    expect(calls.find((c) => c.cmd === 'engine_session_load_url').args).toEqual({ url: 'https://example.com/', width: expect.any(Number) });
    expect(q('playground-interactive').textContent).toBe('Interactive (click it)');
    const img = q('playground-image');
    expect(img.getAttribute('src')).toBe('data:image/png;base64,AAAA');
    await act(async () => img.dispatchEvent(new MouseEvent('click', { bubbles: true, clientX: 0, clientY: 0 })));
    await wait(0);
    expect(calls.filter((c) => c.cmd === 'engine_session_load_url').length).toBe(1);
    expect(q('playground-image').getAttribute('src')).toBe('data:image/png;base64,BBBB');
  });

  it('shows the Developer-mode card once the mode is switched off', async () => {
    await act(async () => settingsStore.setState({ developerMode: false }));
    expect(q('engine-playground')).toBeNull();
    expect(q('engine-playground-locked').textContent).toContain('The engine playground needs Developer mode');
  });
});
