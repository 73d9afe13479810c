// The verdict on a page's address: encryption and the usual shapes of
// impersonation (punycode labels, raw IP hosts, a "user@" part, a brand in a
// subdomain, a registrable name one or two edits from a brand, deep chains).
// It reads only the address text, never the page or the network, through the
// URL parser of the engine that runs it (URL Standard §4.4, whose host parser
// gives internationalised labels their punycode "xn--" form, RFC 3492).
// Pure: no UI library, no side effects.

export const PHISHING_BRANDS = Object.freeze([
  'google',
  'youtube',
  'facebook',
  'instagram',
  'whatsapp',
  'apple',
  'icloud',
  'microsoft',
  'outlook',
  'office365',
  'live',
  'amazon',
  'paypal',
  'netflix',
  'linkedin',
  'twitter',
  'github',
  'dropbox',
  'adobe',
  'ebay',
  'chase',
  'wellsfargo',
  'bankofamerica',
  'coinbase',
  'binance',
  'steam',
  'spotify',
  'yahoo',
  'telegram',
  'discord',
  'roblox',
  'dhl',
  'fedex',
  'ups',
  'usps',
]);

// The brands' own main registrable domains; twitter has two.
export const BRAND_DOMAINS = Object.freeze(
  new Set([
    'google.com',
    'youtube.com',
    'facebook.com',
    'instagram.com',
    'whatsapp.com',
    'apple.com',
    'icloud.com',
    'microsoft.com',
    'outlook.com',
    'office365.com',
    'live.com',
    'amazon.com',
    'paypal.com',
    'netflix.com',
    'linkedin.com',
    'twitter.com',
    'x.com',
    'github.com',
    'dropbox.com',
    'adobe.com',
    'ebay.com',
    'chase.com',
    'wellsfargo.com',
    'bankofamerica.com',
    'coinbase.com',
    'binance.com',
    'steampowered.com',
    'spotify.com',
    'yahoo.com',
    'telegram.org',
    'discord.com',
    'roblox.com',
    'dhl.com',
    'fedex.com',
    'ups.com',
    'usps.com',
  ]),
);

export const VERDICT_COLORS = Object.freeze({
  secure: 'var(--green)',
  internal: 'var(--acc)',
  insecure: 'var(--amber)',
  warning: 'var(--red)',
});

export const VERDICT_LABELS = Object.freeze({
  secure: 'Secure',
  internal: 'Ombrix page',
  insecure: 'Not secure',
  warning: 'Caution',
});

// Levenshtein distance: insertions, deletions and substitutions cost 1 each.
// Two rows of the dynamic-programming table, so memory is linear in `b`.
export function editDistance(a, b) {
  const s = String(a);
  const t = String(b);
  if (s === t) return 0;
  if (s.length === 0) return t.length;
  if (t.length === 0) return s.length;
  let prev = Array.from({ length: t.length + 1 }, (_, j) => j);
  let cur = new Array(t.length + 1);
  for (let i = 1; i <= s.length; i++) {
    cur[0] = i;
    for (let j = 1; j <= t.length; j++) {
      const cost = s[i - 1] === t[j - 1] ? 0 : 1;
      cur[j] = Math.min(prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + cost);
    }
    [prev, cur] = [cur, prev];
  }
  return prev[t.length];
}

// The last two labels of a host name (the whole host when it has fewer).
export function registrableDomain(host) {
  const labels = String(host).split('.');
  return labels.length <= 2 ? String(host) : labels.slice(-2).join('.');
}

export function isIpHost(host) {
  const h = String(host);
  return /^\d{1,3}(\.\d{1,3}){3}$/.test(h) || h.startsWith('[');
}

const check = (label, detail, ok) => ({ label, detail, ok });

const BUILT_IN_CHECKS = Object.freeze([
  check('Built-in page', 'Rendered locally by Ombrix, no network request involved.', true),
  check('On-device data', 'History, memory and answers are computed and stored on this device.', true),
]);

function internalReport(text) {
  return {
    verdict: 'internal',
    headline: 'Ombrix page. Nothing leaves your device.',
    host: text,
    scheme: 'ombrix',
    checks: BUILT_IN_CHECKS.map((c) => ({ ...c })),
    warnings: [],
  };
}

// The brand a host seems to imitate, as its failed check and warning, or null.
function brandFinding(host) {
  const base = registrableDomain(host);
  if (BRAND_DOMAINS.has(base)) return null;
  const prefix = host.endsWith(base) ? host.slice(0, host.length - base.length) : '';
  const inPrefix = PHISHING_BRANDS.find((b) => prefix.includes(b));
  if (inPrefix !== undefined)
    return {
      check: check(
        'Brand in subdomain',
        `"${inPrefix}" appears in the subdomain of ${base}. Classic impersonation shape.`,
        false,
      ),
      warning: `Looks like it imitates ${inPrefix}`,
    };
  const name = base.split('.')[0];
  if (name.length < 4) return null;
  const near = PHISHING_BRANDS.find((b) => {
    if (b === name) return false;
    const d = editDistance(name, b);
    return d >= 1 && d <= (b.length >= 8 ? 2 : 1);
  });
  if (near === undefined) return null;
  return {
    check: check('Lookalike domain', `"${name}" is one edit away from "${near}". Check the address carefully.`, false),
    warning: `Domain is a near-miss of ${near}`,
  };
}

export function assessPageSecurity(address) {
  const text = String(address ?? '');
  if (text === '' || text.startsWith('ombrix://') || text.startsWith('about:')) return internalReport(text);

  let u;
  try {
    u = new URL(text);
  } catch {
    return { verdict: 'internal', headline: 'Not a web page.', host: text.slice(0, 60), scheme: '', checks: [], warnings: [] };
  }
  const scheme = u.protocol.replace(/:$/, '');
  const host = u.hostname.toLowerCase();

  if (scheme === 'file') {
    const segments = u.pathname.split('/');
    const last = segments[segments.length - 1];
    return {
      verdict: 'internal',
      headline: 'Local file. Nothing leaves your device.',
      host: last === '' ? 'file' : last,
      scheme,
      checks: [check('Local file', 'Read from this device, no network request involved.', true)],
      warnings: [],
    };
  }

  const checks = [];
  const warnings = [];
  const fail = (c, warning) => {
    checks.push(c);
    if (warning !== undefined) warnings.push(warning);
  };

  if (scheme === 'https') {
    checks.push(check('Encrypted connection', 'HTTPS: what you send and read is encrypted in transit (TLS).', true));
  } else {
    fail(
      check('Not encrypted', 'Plain HTTP: anyone on the network path can read or alter this page.', false),
      'Connection is not encrypted (HTTP)',
    );
  }

  const labels = host.split('.');
  if (labels.some((l) => l.startsWith('xn--'))) {
    fail(
      check(
        'Lookalike characters',
        'The address uses internationalised (punycode) labels. Attackers use lookalike letters to imitate real sites.',
        false,
      ),
      'Address uses lookalike (punycode) characters',
    );
  } else {
    checks.push(check('Plain address characters', 'No internationalised lookalike labels in the address.', true));
  }

  const ip = isIpHost(host);
  if (ip)
    fail(
      check('Raw IP address', 'Real sites almost never ask you to browse to a bare IP address.', false),
      'Address is a raw IP, not a domain',
    );

  if (u.username !== '')
    fail(
      check(
        'Hidden identity trick',
        'The URL carries a "user@" section, an old trick to disguise the real destination.',
        false,
      ),
      'URL contains an @ deception segment',
    );

  if (!ip && host !== '') {
    const brand = brandFinding(host);
    if (brand) fail(brand.check, brand.warning);
  }

  if (!ip && labels.length > 5)
    fail(
      check('Deeply nested address', 'Very long subdomain chains are often used to bury the real domain.', false),
      'Unusually deep subdomain chain',
    );

  if (u.port !== '' && u.port !== '80' && u.port !== '443')
    checks.push(check('Non-standard port', `Served on port ${u.port} rather than the usual web ports.`, false));

  if (warnings.length === 0)
    checks.push(check('No phishing signals', 'None of the on-device impersonation heuristics fired for this address.', true));

  const suspicious = warnings.some((w) => !w.startsWith('Connection'));
  const verdict = suspicious ? 'warning' : scheme === 'https' ? 'secure' : 'insecure';
  const headline = {
    warning: 'Caution: this address looks suspicious.',
    secure: 'Connection is encrypted.',
    insecure: 'Connection is not encrypted.',
  }[verdict];
  return { verdict, headline, host, scheme, checks, warnings };
}
