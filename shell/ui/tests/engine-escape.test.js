import { beforeEach, describe, expect, it, vi } from 'vitest';
import { engineMissLog, escapedHosts, forgetEscapedHost, markEngineEscape } from '../src/lib/engine-escape.js';

beforeEach(() => {
  localStorage.clear();
  vi.useRealTimers();
});

describe('the engine escape set and miss log', () => {
  it('records each fallback by bare host, newest first, and forgets a host from the set only', () => {
    vi.useFakeTimers({ now: 1000 });
    markEngineEscape('https://www.b.test/x', 'canvas');
    vi.setSystemTime(2000);
    markEngineEscape('https://a.test/', 'layout');
    vi.setSystemTime(3000);
    markEngineEscape('https://b.test/y', 'script');
    markEngineEscape('data:text/html,x', 'no host');
    expect(escapedHosts()).toEqual(['a.test', 'b.test']);
    expect(engineMissLog()).toEqual([
      { host: 'b.test', count: 2, reason: 'script', at: 3000 },
      { host: 'a.test', count: 1, reason: 'layout', at: 2000 },
    ]);
    forgetEscapedHost('b.test');
    forgetEscapedHost('never.test');
    expect(escapedHosts()).toEqual(['a.test']);
    expect(engineMissLog().map((e) => e.host)).toEqual(['b.test', 'a.test']);
  });

  it('reads unreadable or mistyped storage as empty', () => {
    localStorage.setItem('ombrix-engine-escaped', '{"not":"an array"}');
    localStorage.setItem('ombrix-engine-misses', '[1,2');
    expect(escapedHosts()).toEqual([]);
    expect(engineMissLog()).toEqual([]);
    localStorage.setItem('ombrix-engine-escaped', '["a.test", 7, null]');
    localStorage.setItem('ombrix-engine-misses', '{"a.test": {"count": "x"}, "b.test": 5}');
    expect(escapedHosts()).toEqual(['a.test']);
    expect(engineMissLog()).toEqual([{ host: 'a.test', count: 0, reason: '', at: 0 }]);
    markEngineEscape('https://a.test/', 'again');
    expect(engineMissLog()[0]).toMatchObject({ host: 'a.test', count: 1, reason: 'again' });
  });
});
