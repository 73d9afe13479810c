// @vitest-environment node
// The security verdict runs without a DOM: Node's own URL parser.
import { describe, expect, it } from 'vitest';
import { assessPageSecurity, editDistance, isIpHost, registrableDomain } from '../src/lib/page-security.js';

const labels = (r) => r.checks.map((c) => c.label);

describe('editDistance', () => {
  const cases = [
    ['', '', 0],
    ['', 'abc', 3],
    ['abcd', '', 4],
    ['paypal', 'paypal', 0],
    ['paypa1', 'paypal', 1],
    ['paypl', 'paypal', 1],
    ['payypal', 'paypal', 1],
    ['micrsoft', 'microsoft', 1],
    ['rnicrosoft', 'microsoft', 2],
    ['gooogle', 'google', 1],
    ['goolge', 'google', 2],
    ['kitten', 'sitting', 3],
    ['ab', 'ba', 2],
  ];
  it.each(cases)('%j to %j is %i', (a, b, d) => {
    expect(editDistance(a, b)).toBe(d);
    expect(editDistance(b, a)).toBe(d);
  });
});

describe('host helpers', () => {
  it('takes the last two labels and tells IP hosts', () => {
    expect(registrableDomain('a.b.example.com')).toBe('example.com');
    expect(registrableDomain('example.com')).toBe('example.com');
    expect(registrableDomain('localhost')).toBe('localhost');
    expect([isIpHost('192.168.0.1'), isIpHost('[::1]'), isIpHost('1.2.3'), isIpHost('1234.1.1.1'), isIpHost('a.b.c.d')]).toEqual([
      true,
      true,
      false,
      false,
      false,
    ]);
  });
});

describe('assessPageSecurity', () => {
  it.each(['', 'about:blank', 'ombrix://newtab', 'ombrix://engine-view?url=https%3A%2F%2Fpaypa1.com%2F'])(
    'calls %j an internal page with the two built-in checks',
    (text) => {
      const r = assessPageSecurity(text);
      expect(r).toEqual({
        verdict: 'internal',
        headline: 'Ombrix page. Nothing leaves your device.',
        host: text,
        scheme: 'ombrix',
        checks: [
          { label: 'Built-in page', detail: 'Rendered locally by Ombrix, no network request involved.', ok: true },
          { label: 'On-device data', detail: 'History, memory and answers are computed and stored on this device.', ok: true },
        ],
        warnings: [],
      });
    },
  );

  it('reads unparsable text and local files', () => {
    const long = `not a url ${'x'.repeat(80)}`;
    expect(assessPageSecurity(long)).toEqual({
      verdict: 'internal',
      headline: 'Not a web page.',
      host: long.slice(0, 60),
      scheme: '',
      checks: [],
      warnings: [],
    });
    const file = assessPageSecurity('file:///home/me/notes/page.html');
    expect([file.verdict, file.headline, file.host, file.scheme, labels(file)]).toEqual([
      'internal',
      'Local file. Nothing leaves your device.',
      'page.html',
      'file',
      ['Local file'],
    ]);
    expect(assessPageSecurity('file:///').host).toBe('file');
  });

  // [address, verdict, check labels in order, warnings]
  const cases = [
    [
      'https://example.com/',
      'secure',
      ['Encrypted connection', 'Plain address characters', 'No phishing signals'],
      [],
    ],
    [
      'http://example.com/',
      'insecure',
      ['Not encrypted', 'Plain address characters'],
      ['Connection is not encrypted (HTTP)'],
    ],
    [
      'https://secure-paypal.account.example.net/login',
      'warning',
      ['Encrypted connection', 'Plain address characters', 'Brand in subdomain'],
      ['Looks like it imitates paypal'],
    ],
    // a short brand word inside a longer label counts too
    [
      'https://groups.example.org/',
      'warning',
      ['Encrypted connection', 'Plain address characters', 'Brand in subdomain'],
      ['Looks like it imitates ups'],
    ],
    // the brand's own domain and its subdomains pass both brand checks
    ['https://www.paypal.com/signin', 'secure', ['Encrypted connection', 'Plain address characters', 'No phishing signals'], []],
    ['https://accounts.google.com/', 'secure', ['Encrypted connection', 'Plain address characters', 'No phishing signals'], []],
    [
      'https://paypa1.com/',
      'warning',
      ['Encrypted connection', 'Plain address characters', 'Lookalike domain'],
      ['Domain is a near-miss of paypal'],
    ],
    [
      'https://rnicrosoft.com/',
      'warning',
      ['Encrypted connection', 'Plain address characters', 'Lookalike domain'],
      ['Domain is a near-miss of microsoft'],
    ],
    ['https://goolge.com/', 'secure', ['Encrypted connection', 'Plain address characters', 'No phishing signals'], []],
    // names of three characters or fewer are never compared
    ['https://ups1.io/', 'warning', ['Encrypted connection', 'Plain address characters', 'Lookalike domain'], ['Domain is a near-miss of ups']],
    ['https://upx.com/', 'secure', ['Encrypted connection', 'Plain address characters', 'No phishing signals'], []],
    // a brand name under another top-level domain is distance 0: not a near miss
    ['https://google.net/', 'secure', ['Encrypted connection', 'Plain address characters', 'No phishing signals'], []],
    [
      'https://xn--pypal-4ve.com/',
      'warning',
      ['Encrypted connection', 'Lookalike characters'],
      ['Address uses lookalike (punycode) characters'],
    ],
    // the parser turns Unicode labels into punycode first
    [
      'https://аpple.com/',
      'warning',
      ['Encrypted connection', 'Lookalike characters'],
      ['Address uses lookalike (punycode) characters'],
    ],
    [
      'http://192.168.1.20/admin',
      'warning',
      ['Not encrypted', 'Plain address characters', 'Raw IP address'],
      ['Connection is not encrypted (HTTP)', 'Address is a raw IP, not a domain'],
    ],
    // a raw IP skips the brand and depth checks, IPv6 too
    [
      'https://[2001:db8::1]:8443/paypal',
      'warning',
      ['Encrypted connection', 'Plain address characters', 'Raw IP address', 'Non-standard port'],
      ['Address is a raw IP, not a domain'],
    ],
    [
      'https://a.b.c.d.example.com/',
      'warning',
      ['Encrypted connection', 'Plain address characters', 'Deeply nested address'],
      ['Unusually deep subdomain chain'],
    ],
    ['https://a.b.c.example.com/', 'secure', ['Encrypted connection', 'Plain address characters', 'No phishing signals'], []],
    [
      'https://example.com:8443/',
      'secure',
      ['Encrypted connection', 'Plain address characters', 'Non-standard port', 'No phishing signals'],
      [],
    ],
    // the default port of the other scheme is still a usual web port
    ['https://example.com:80/', 'secure', ['Encrypted connection', 'Plain address characters', 'No phishing signals'], []],
    [
      'https://someone@example.com/',
      'warning',
      ['Encrypted connection', 'Plain address characters', 'Hidden identity trick'],
      ['URL contains an @ deception segment'],
    ],
    ['https://:secret@example.com/', 'secure', ['Encrypted connection', 'Plain address characters', 'No phishing signals'], []],
  ];
  it.each(cases)('%s is %s', (address, verdict, checkLabels, warnings) => {
    const r = assessPageSecurity(address);
    expect(r.verdict).toBe(verdict);
    expect(labels(r)).toEqual(checkLabels);
    expect(r.warnings).toEqual(warnings);
  });

  it('writes the details and headlines', () => {
    const sub = assessPageSecurity('https://login.paypal.example.net/');
    expect(sub.headline).toBe('Caution: this address looks suspicious.');
    expect(sub.host).toBe('login.paypal.example.net');
    expect(sub.scheme).toBe('https');
    expect(sub.checks[2]).toEqual({
      label: 'Brand in subdomain',
      detail: '"paypal" appears in the subdomain of example.net. Classic impersonation shape.',
      ok: false,
    });
    const near = assessPageSecurity('https://rnicrosoft.com/');
    expect(near.checks[2].detail).toBe('"rnicrosoft" is one edit away from "microsoft". Check the address carefully.');
    expect(assessPageSecurity('https://EXAMPLE.com:8443/').checks[2]).toEqual({
      label: 'Non-standard port',
      detail: 'Served on port 8443 rather than the usual web ports.',
      ok: false,
    });
    expect(assessPageSecurity('https://u@example.com/').checks[2].detail).toBe(
      'The URL carries a "user@" section, an old trick to disguise the real destination.',
    );
    expect(assessPageSecurity('https://example.com/').headline).toBe('Connection is encrypted.');
    expect(assessPageSecurity('http://example.com/').headline).toBe('Connection is not encrypted.');
    expect(assessPageSecurity('https://EXAMPLE.com/').host).toBe('example.com');
  });
});
