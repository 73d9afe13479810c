import { describe, expect, it } from 'vitest';
import { decodeDataUrl } from '../src/lib/engine-view.js';

describe('data: pages of engine-view addresses', () => {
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
