// The pure rules of the DevTools panel and the render receipts page.
import { describe, expect, it } from 'vitest';
import {
  breakpointLine,
  controlArgs,
  formatBytes,
  formatPx,
  hitText,
  initialOpenSet,
  networkFooter,
  nodeLabel,
  requestShortName,
  searchNodes,
  stylePropertyRank,
  withBreakpoint,
} from '../src/devtools/devtools-model.js';
import {
  capsuleFileName,
  formatByteSize,
  formatSealTime,
  pathFileName,
  settledWidth,
  typedWidth,
  verdictOf,
} from '../src/pages/receipts/receipt-view.js';

describe('the DevTools model', () => {
  it('labels nodes, sizes and bytes', () => {
    expect(nodeLabel({ tag: 'div', attrs: { id: 'main', class: '  a   b ' } })).toBe('div#main.a.b');
    expect(nodeLabel({ tag: '#text', text: '' })).toBe('#text');
    expect(nodeLabel({ tag: '#text', text: 'x'.repeat(70) })).toBe(`"${'x'.repeat(60)}"`);
    expect([formatPx(3), formatPx(2.5), formatPx(1 / 3)]).toEqual(['3', '2.50', '0.33']);
    expect([1023, 1536, 1048576].map(formatBytes)).toEqual(['1023 B', '1.5 kB', '1.00 MB']);
  });

  it('ranks style properties, names requests and opens three levels', () => {
    expect([stylePropertyRank('margin'), stylePropertyRank('margin-top'), stylePropertyRank('padding'), stylePropertyRank('z-index')]).toEqual([4, 4.5, 5, 1000]);
    expect(requestShortName('https://a.test/x/y/')).toBe('y');
    expect(requestShortName('https://a.test/')).toBe('/');
    expect(requestShortName('not a url')).toBe('not a url');
    expect(requestShortName(`https://a.test/${'n'.repeat(50)}`)).toBe(`${'n'.repeat(44)}…`);
    // A chain of six: the root and two levels below it open.
    const nodes = [0, 1, 2, 3, 4, 5].map((i) => ({ id: i, parent: i ? i - 1 : null, children: i < 5 ? [i + 1] : [], tag: 'div' }));
    expect([...initialOpenSet({ nodes })].sort()).toEqual([0, 1, 2]);
    const many = { nodes: Array.from({ length: 300 }, (_, i) => ({ id: i, tag: 'span' })) };
    expect(searchNodes(many, 'SPAN')).toHaveLength(200);
    expect(searchNodes(many, '  ')).toBeNull();
  });

  it('keeps the debugger rules', () => {
    expect(['', '0', '00', '12', '007'].map(breakpointLine)).toEqual([null, null, null, 12, 7]);
    expect(withBreakpoint(withBreakpoint([3], 12), 12)).toEqual([3, 12]);
    expect([hitText(1), hitText(3)]).toEqual(['1 breakpoint hit', '3 breakpoint hits']);
    expect(controlArgs({ resume: true })).toEqual({
      enable: null,
      interactive: null,
      resume: true,
      pauseExceptions: null,
      setBreakpoint: null,
      clearBreakpoint: null,
      clearBreakpoints: false,
    });
    expect(networkFooter({ requests: 0 })).toBeNull();
    expect(networkFooter({ requests: 2, bytes: 2048, cached: 0, ms: 9.6, dropped: 0 })).toBe(
      '2 requests, 2.0 kB transferred, 0 from cache, 10 ms on the network',
    );
  });
});

describe('the receipts page model', () => {
  it('names capsules, fields and verdicts', () => {
    expect(capsuleFileName('http://127.0.0.1:8080/a')).toBe('127.0.0.1_8080.omcap');
    expect(capsuleFileName('not a url/x')).toBe('not_a_url_x.omcap');
    expect(capsuleFileName('')).toBe('page.omcap');
    expect(pathFileName('C:\\caps\\a.omcap')).toBe('a.omcap');
    expect(pathFileName('/home/u/b.omcap')).toBe('b.omcap');
    expect([typedWidth('abc'), typedWidth('99999'), typedWidth('1a2')]).toEqual([0, 2560, 12]);
    expect([settledWidth(0), settledWidth(100), settledWidth(800)]).toEqual([1024, 320, 800]);
    expect([1023, 1536, 5242880].map(formatByteSize)).toEqual(['1023 B', '1.5 KB', '5.0 MB']);
    expect(formatSealTime(0)).toBe('no time recorded');
    expect(verdictOf({ receiptOk: null, verified: true }).badge).toBe('NO SEAL');
    expect(verdictOf({ receiptOk: true, verified: false }).badge).toBe('VERIFIED');
    expect(verdictOf({ receiptOk: false }).badge).toBe('SEAL BROKEN');
  });
});
