import { describe, expect, it } from 'vitest';
import { decodeDataUrl, engineViewTarget } from '../src/lib/engine-view.js';

describe('engine-view addresses', () => {
  it('finds the data URL of an engine-view address and nothing else', () => {
    const cases = [
      ['ombrix://engine-view?url=data:text/html,%3Cp%3Ehi', 'data:text/html,<p>hi'],
      ['ombrix://engine-view?url=' + encodeURIComponent('data:text/html,a&b=c'), 'data:text/html,a&b=c'],
      ['ombrix://engine-view?other=1&url=DATA:text/html,x', 'DATA:text/html,x'],
      ['ombrix://engine-view?url=https://example.com/', null],
      ['ombrix://engine-view', null],
      ['ombrix://engine-viewer?url=data:text/html,x', null],
      ['https://example.com/?url=data:text/html,x', null],
      [42, null],
    ];
    for (const [address, want] of cases) expect(engineViewTarget(address), String(address)).toBe(want);
  });

  it('decodes percent-encoded and base64 bodies as UTF-8', () => {
    expect(decodeDataUrl('data:text/html,%3Cb%3E%C3%A9t%C3%A9%3C/b%3E')).toBe('<b>été</b>');
    expect(decodeDataUrl('data:text/html,100%')).toBe('100%');
    expect(decodeDataUrl('data:text/html,é')).toBe('é');
    expect(decodeDataUrl('data:text/html;base64,PHA+aMOpPC9wPg==')).toBe('<p>hé</p>');
    expect(decodeDataUrl('data:text/html;charset=utf-8;base64,PHA%2B aA==')).toBe('<p>h');
    expect(decodeDataUrl('data:text/html;base64,***')).toBeNull();
    expect(decodeDataUrl('data:text/html')).toBeNull();
    expect(decodeDataUrl('http://x/')).toBeNull();
  });
});
