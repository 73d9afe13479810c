// @vitest-environment node
// The address functions run without a DOM: Node's own URL parser.
import { describe, expect, it } from 'vitest';
import {
  applyEngineRouting,
  bareHostname,
  displayUrl,
  engineViewUrl,
  hostOf,
  internalPageName,
  isReadingGradeUrl,
  parseEngineViewUrl,
  resolveOmniboxInput,
} from '../src/lib/address.js';

const DDG = 'https://duckduckgo.com/?q=';
const BRAVE = 'https://search.brave.com/search?q=';

describe('resolveOmniboxInput', () => {
  // [text, engine, httpsOnly, customSearchUrl, keywords, url, isSearch]
  const cases = [
    // internal pages pass unchanged
    ['  ombrix://settings ', 'brave', true, '', {}, 'ombrix://settings', false],
    ['ombrix://engine-view?url=http%3A%2F%2Fa.test%2F', 'brave', true, '', {}, 'ombrix://engine-view?url=http%3A%2F%2Fa.test%2F', false],
    // bare hosts
    ['example.com', 'brave', false, '', {}, 'https://example.com', false],
    ['sub.example.co.uk/path?q=1#x', 'brave', false, '', {}, 'https://sub.example.co.uk/path?q=1#x', false],
    ['example.com:8080', 'brave', false, '', {}, 'https://example.com:8080', false],
    ['10.0.0.7:9000/a', 'brave', false, '', {}, 'https://10.0.0.7:9000/a', false],
    ['[2001:db8::1]:8443/x', 'brave', false, '', {}, 'https://[2001:db8::1]:8443/x', false],
    ['https://example.com/a', 'brave', false, '', {}, 'https://example.com/a', false],
    ['ftp://files.example.com/', 'brave', true, '', {}, 'ftp://files.example.com/', false],
    // local servers without a scheme stay on plain http, with or without https-only
    ['localhost:3000/app', 'brave', true, '', {}, 'http://localhost:3000/app', false],
    ['localhost', 'brave', false, '', {}, 'http://localhost', false],
    ['127.0.0.1:8000/red.html', 'brave', true, '', {}, 'http://127.0.0.1:8000/red.html', false],
    ['app.localhost:5173', 'brave', true, '', {}, 'http://app.localhost:5173', false],
    // https-only upgrades typed http except for local hosts
    ['http://example.com/a', 'brave', true, '', {}, 'https://example.com/a', false],
    ['HTTP://Example.com/', 'brave', true, '', {}, 'https://Example.com/', false],
    ['http://example.com/a', 'brave', false, '', {}, 'http://example.com/a', false],
    ['http://localhost:8080/', 'brave', true, '', {}, 'http://localhost:8080/', false],
    ['http://127.0.0.1:8080/x', 'brave', true, '', {}, 'http://127.0.0.1:8080/x', false],
    ['http://dev.localhost/', 'brave', true, '', {}, 'http://dev.localhost/', false],
    ['http://user@localhost:1/', 'brave', true, '', {}, 'http://user@localhost:1/', false],
    ['http://127.0.0.2/', 'brave', true, '', {}, 'https://127.0.0.2/', false],
    ['http://localhost.example.com/', 'brave', true, '', {}, 'https://localhost.example.com/', false],
    // pass-through schemes
    ['mailto:someone@example.com', 'brave', true, '', {}, 'mailto:someone@example.com', false],
    ['DATA:text/html,<p>x</p>', 'brave', true, '', {}, 'DATA:text/html,<p>x</p>', false],
    ['about:blank', 'brave', true, '', {}, 'about:blank', false],
    ['magnet:?xt=urn:btih:abc', 'brave', true, '', {}, 'magnet:?xt=urn:btih:abc', false],
    // searches
    ['hello', 'brave', false, '', {}, `${BRAVE}hello`, true],
    ['read example.com later', 'brave', false, '', {}, `${BRAVE}read%20example.com%20later`, true],
    ['a&b=c', 'duckduckgo', false, '', {}, `${DDG}a%26b%3Dc`, true],
    ['kittens', 'startpage', false, '', {}, 'https://www.startpage.com/sp/search?query=kittens', true],
    ['kittens', 'no-such-engine', false, '', {}, `${DDG}kittens`, true],
    ['kittens', 'brave', false, 'https://find.example/?s=%s&x=1', {}, 'https://find.example/?s=kittens&x=1', true],
    ['two words', 'brave', false, '  https://find.example/search?q=  ', {}, 'https://find.example/search?q=two%20words', true],
    ['kittens', 'brave', false, '   ', {}, `${BRAVE}kittens`, true],
    // bangs
    ['!w ada lovelace', 'brave', false, '', {}, 'https://en.wikipedia.org/w/index.php?search=ada%20lovelace', true],
    ['!GH  ombrix', 'brave', false, '', {}, 'https://github.com/search?q=ombrix', true],
    ['!archive example.com', 'brave', false, '', {}, 'https://web.archive.org/web/*/example.com', true],
    ['!yt', 'brave', false, '', {}, 'https://www.youtube.com/results?search_query=', true],
    ['!zzz cats', 'brave', false, '', {}, `${DDG}!zzz%20cats`, true],
    ['!', 'brave', false, '', {}, `${BRAVE}!`, true],
    // "@" site searches
    ['@wp ada lovelace', 'brave', false, '', {}, 'https://en.wikipedia.org/w/index.php?search=ada%20lovelace', true],
    ['@WP ada', 'brave', false, '', {}, 'https://en.wikipedia.org/w/index.php?search=ada', true],
    ['@wp ada', 'brave', false, '', { wp: 'https://wiki.example/find?q=%s' }, 'https://wiki.example/find?q=ada', true],
    ['@mine ada', 'brave', false, '', { mine: 'https://mine.example/s/' }, 'https://mine.example/s/ada', true],
    ['@archive example.com', 'brave', false, '', {}, 'https://web.archive.org/web/*/example.com', true],
    ['@wp ada', 'brave', false, '', new Map([['wp', 'https://wiki.example/m?q=%s']]), 'https://wiki.example/m?q=ada', true],
    ['@wp ada', 'brave', false, '', { wp: 42 }, 'https://en.wikipedia.org/w/index.php?search=ada', true],
    ['@nope ada', 'brave', false, '', {}, `${BRAVE}%40nope%20ada`, true],
    ['@constructor ada', 'brave', false, '', {}, `${BRAVE}%40constructor%20ada`, true],
    ['@wp', 'brave', false, '', {}, `${BRAVE}%40wp`, true],
    ['@wp $& and $1', 'brave', false, '', {}, 'https://en.wikipedia.org/w/index.php?search=%24%26%20and%20%241', true],
  ];
  it.each(cases)('%j (%s, https-only %s)', (text, engine, httpsOnly, custom, keywords, url, isSearch) => {
    expect(resolveOmniboxInput(text, engine, httpsOnly, custom, keywords)).toEqual({ url, isSearch });
  });

  it('defaults to DuckDuckGo without https-only', () => {
    expect(resolveOmniboxInput('cats')).toEqual({ url: `${DDG}cats`, isSearch: true });
    expect(resolveOmniboxInput('http://example.com/')).toEqual({ url: 'http://example.com/', isSearch: false });
  });
});

describe('engine-view addresses and hosts', () => {
  it('builds and reads engine-view URLs', () => {
    const target = 'https://example.com/a?b=1&c=2#d';
    const view = engineViewUrl(target);
    expect(view).toBe(`ombrix://engine-view?url=${encodeURIComponent(target)}`);
    expect(parseEngineViewUrl(view)).toEqual({ url: target, auto: false });
    expect(parseEngineViewUrl(engineViewUrl(target, true))).toEqual({ url: target, auto: true });
    for (const none of ['ombrix://engine-view', 'ombrix://engine-view?url=', 'ombrix://newtab?url=x', 'https://a/?url=x', null])
      expect(parseEngineViewUrl(none), String(none)).toBeNull();
  });

  it('names pages and the address shown for them', () => {
    const cases = [
      ['ombrix://engine-view?url=x', 'engine-view', 'x'],
      ['ombrix://settings#privacy', 'settings', ''],
      ['ombrix://history/rewind', 'history', ''],
      ['ombrix://newtab', 'newtab', ''],
      ['https://example.com/', '', 'https://example.com/'],
    ];
    for (const [url, name, shown] of cases) {
      expect(internalPageName(url), url).toBe(name);
      expect(displayUrl(url), url).toBe(shown);
    }
  });

  it('reads hosts through the URL parser', () => {
    expect(hostOf('https://Example.COM:8443/x')).toBe('example.com:8443');
    expect(hostOf('not a url')).toBe('not a url');
    expect(bareHostname('https://WWW.Example.com/')).toBe('example.com');
    expect(bareHostname('https://www.www.example.com/')).toBe('www.example.com');
    expect(bareHostname('nonsense')).toBe('');
  });
});

describe('applyEngineRouting', () => {
  const view = (u, auto) => engineViewUrl(u, auto);
  // [url, routing, expected]
  const cases = [
    ['https://example.com/', {}, 'https://example.com/'],
    ['ombrix://newtab', { engineFirstHosts: ['newtab'] }, 'ombrix://newtab'],
    ['data:text/html,x', { readingGradeEngine: true }, 'data:text/html,x'],
    ['https://www.example.com/a', { engineFirstHosts: ['example.com'] }, view('https://www.example.com/a', false)],
    ['https://shop.example.com/a', { engineFirstHosts: ['example.com'] }, 'https://shop.example.com/a'],
    ['https://blog.test/blog/2024/05/hello', { readingGradeEngine: true }, view('https://blog.test/blog/2024/05/hello', true)],
    ['https://blog.test/blog/2024/05/hello', { readingGradeEngine: false }, 'https://blog.test/blog/2024/05/hello'],
    ['https://blog.test/login', { readingGradeEngine: true }, 'https://blog.test/login'],
    [
      'https://blog.test/blog/2024/05/hello',
      { readingGradeEngine: true, escapedHosts: ['blog.test'] },
      'https://blog.test/blog/2024/05/hello',
    ],
    // engine-first wins over reading, without the automatic flag, even for escaped hosts
    [
      'https://en.wikipedia.org/wiki/URL',
      { readingGradeEngine: true, engineFirstHosts: ['en.wikipedia.org'], escapedHosts: ['en.wikipedia.org'] },
      view('https://en.wikipedia.org/wiki/URL', false),
    ],
    ['not a url', { readingGradeEngine: true, engineFirstHosts: [''] }, 'not a url'],
  ];
  it.each(cases)('%s with %j', (url, routing, expected) => {
    expect(applyEngineRouting(url, routing)).toBe(expected);
  });
});

describe('isReadingGradeUrl', () => {
  const cases = [
    ['https://en.wikipedia.org/wiki/Ada', true],
    ['https://www.gutenberg.org/ebooks/1342', true],
    ['https://lwn.net/Articles/1/', true],
    ['https://example.com/', false],
    ['https://example.com/docs/intro', true],
    ['https://example.com/2023/7/', true],
    ['https://example.com/2023-07-04/title', true],
    ['https://example.com/1899/07/', false],
    ['https://example.com/2023/', false],
    ['https://example.com/v20231/2', false],
    ['https://example.com/blog/paper.PDF', false],
    ['https://en.wikipedia.org/w/index.php?title=X&action=edit', true],
    ['https://en.wikipedia.org/login?returnto=Ada', false],
    ['https://example.com/Account/blog/', false],
    ['ftp://en.wikipedia.org/wiki/', false],
    ['junk', false],
  ];
  it.each(cases)('%s', (url, want) => {
    expect(isReadingGradeUrl(url)).toBe(want);
  });
});
