// Where a text typed in the address bar, or a URL about to open in a tab,
// goes: an internal page, a URL, a search, a "!" bang or an "@" site search,
// and whether the browser's own engine should draw it. Pure functions over
// the WHATWG URL parser of whichever engine runs them (URL Standard §4.4);
// nothing here imports the UI library, so the same module runs in Node.

export const INTERNAL_PAGES = Object.freeze({
  newtab: 'ombrix://newtab',
  settings: 'ombrix://settings',
  history: 'ombrix://history',
  bookmarks: 'ombrix://bookmarks',
  downloads: 'ombrix://downloads',
  memory: 'ombrix://memory',
  research: 'ombrix://research',
  engine: 'ombrix://engine',
  engineView: 'ombrix://engine-view',
  ask: 'ombrix://ask',
  receipt: 'ombrix://receipt',
});

const INTERNAL_PREFIX = 'ombrix://';
const ENGINE_VIEW = INTERNAL_PAGES.engineView;

// Search engines: the public search address the percent-encoded query is appended to.
export const SEARCH_ENGINES = Object.freeze({
  duckduckgo: 'https://duckduckgo.com/?q=',
  brave: 'https://search.brave.com/search?q=',
  startpage: 'https://www.startpage.com/sp/search?query=',
  google: 'https://www.google.com/search?q=',
  bing: 'https://www.bing.com/search?q=',
  mojeek: 'https://www.mojeek.com/search?q=',
  ecosia: 'https://www.ecosia.org/search?q=',
});

export const SEARCH_ENGINE_NAMES = Object.freeze({
  duckduckgo: 'DuckDuckGo',
  brave: 'Brave Search',
  startpage: 'Startpage',
  google: 'Google',
  bing: 'Bing',
  mojeek: 'Mojeek',
  ecosia: 'Ecosia',
});

export const SEARCH_ENGINE_NOTES = Object.freeze({
  duckduckgo: 'No search history, no profiling. Results from its own crawler plus Bing.',
  brave: 'No tracking, fully independent index. Anonymous usage metrics unless disabled.',
  startpage: 'Google results fetched anonymously by proxy. No logs, EU based.',
  google: 'Logs queries and builds an advertising profile tied to you.',
  bing: 'Logs queries and links them to your Microsoft account when signed in.',
  mojeek: 'No tracking, fully independent UK index. Smaller but genuinely private.',
  ecosia: 'Bing results; profits fund tree planting. Searches anonymized after 7 days.',
});

// "!" shortcuts in the order the address bar lists them; each template has
// "%s" where the encoded query goes.
export const BANGS = Object.freeze([
  ['!g', 'https://www.google.com/search?q=%s'],
  ['!ddg', 'https://duckduckgo.com/?q=%s'],
  ['!b', 'https://search.brave.com/search?q=%s'],
  ['!w', 'https://en.wikipedia.org/w/index.php?search=%s'],
  ['!gh', 'https://github.com/search?q=%s'],
  ['!yt', 'https://www.youtube.com/results?search_query=%s'],
  ['!a', 'https://www.amazon.com/s?k=%s'],
  ['!r', 'https://www.reddit.com/search/?q=%s'],
  ['!so', 'https://stackoverflow.com/search?q=%s'],
  ['!mdn', 'https://developer.mozilla.org/en-US/search?q=%s'],
  ['!npm', 'https://www.npmjs.com/search?q=%s'],
  ['!hn', 'https://hn.algolia.com/?q=%s'],
  ['!wa', 'https://www.wolframalpha.com/input?i=%s'],
  ['!maps', 'https://www.openstreetmap.org/search?query=%s'],
  ['!archive', 'https://web.archive.org/web/*/%s'],
]);
const BANG_TEMPLATES = new Map(BANGS.map(([bang, template]) => [bang.slice(1), template]));
export const DUCKDUCKGO_HOME = 'https://duckduckgo.com/';

// "@" site searches, keyword → {name, template}, in listing order.
export const SITE_SEARCHES = Object.freeze({
  ddg: Object.freeze({ name: 'DuckDuckGo', template: 'https://duckduckgo.com/?q=%s' }),
  brave: Object.freeze({ name: 'Brave Search', template: 'https://search.brave.com/search?q=%s' }),
  wp: Object.freeze({ name: 'Wikipedia', template: 'https://en.wikipedia.org/w/index.php?search=%s' }),
  yt: Object.freeze({ name: 'YouTube', template: 'https://www.youtube.com/results?search_query=%s' }),
  gh: Object.freeze({ name: 'GitHub', template: 'https://github.com/search?q=%s' }),
  so: Object.freeze({ name: 'Stack Overflow', template: 'https://stackoverflow.com/search?q=%s' }),
  redd: Object.freeze({ name: 'Reddit', template: 'https://www.reddit.com/search/?q=%s' }),
  hn: Object.freeze({ name: 'Hacker News', template: 'https://hn.algolia.com/?q=%s' }),
  scholar: Object.freeze({ name: 'Google Scholar', template: 'https://scholar.google.com/scholar?q=%s' }),
  archive: Object.freeze({ name: 'Wayback Machine', template: 'https://web.archive.org/web/*/%s' }),
  mdn: Object.freeze({ name: 'MDN', template: 'https://developer.mozilla.org/en-US/search?q=%s' }),
  maps: Object.freeze({ name: 'OpenStreetMap', template: 'https://www.openstreetmap.org/search?query=%s' }),
});

// Domains whose pages count as reading matter (a host matches the domain or
// any subdomain of it).
export const READING_DOMAINS = Object.freeze([
  'wikipedia.org',
  'wiktionary.org',
  'wikisource.org',
  'wikibooks.org',
  'wikimedia.org',
  'developer.mozilla.org',
  'mdn.dev',
  'gnu.org',
  'python.org',
  'rust-lang.org',
  'docs.rs',
  'go.dev',
  'gutenberg.org',
  'plato.stanford.edu',
  'arxiv.org',
  'news.ycombinator.com',
  'lwn.net',
  'w3.org',
  'ietf.org',
  'datatracker.ietf.org',
  'rfc-editor.org',
  'sqlite.org',
  'man7.org',
  'wiki.archlinux.org',
  'nginx.org',
  'postgresql.org',
  'kernel.org',
  'webkit.org',
  'servo.org',
  'paulgraham.com',
  'danluu.com',
  'jvns.ca',
  'martinfowler.com',
  'joelonsoftware.com',
  'blog.codinghorror.com',
  'overreacted.io',
  'rachelbythebay.com',
  'eli.thegreenplace.net',
  'fabiensanglard.net',
  'brandur.org',
  'simonwillison.net',
  'antirez.com',
  'preshing.com',
  'lemire.me',
]);

const PASS_THROUGH = /^(data|file|mailto|about|blob|tel|magnet):/i;
const ADDRESS_LIKE =
  /^([a-z][a-z0-9+.-]*:\/\/|\[[a-f0-9:]+\](:\d+)?([/?#]|$)|localhost(:\d+)?([/?#]|$)|[\w-]+(\.[\w-]+)+(:\d+)?([/?#]|$)|\d{1,3}(\.\d{1,3}){3}(:\d+)?([/?#]|$))/i;
const HAS_SCHEME = /^[a-z][a-z0-9+.-]*:\/\//i;
const SITE_SEARCH = /^@(\S+)\s+([\s\S]+)$/;
const BANG = /^!(\S+)(?:\s+([\s\S]*))?$/;

const READING_PATH_BLOCKS = [
  '/watch',
  '/login',
  '/signin',
  '/signup',
  '/register',
  '/cart',
  '/checkout',
  '/account',
  '/admin',
  '/dashboard',
  '/settings',
  '/compose',
  '/edit',
];
const READING_PATH_MARKS = [
  '/blog/',
  '/blogs/',
  '/article/',
  '/articles/',
  '/posts/',
  '/post/',
  '/docs/',
  '/doc/',
  '/wiki/',
  '/story/',
  '/news/',
  '/read/',
];
const NON_READING_FILE = /\.(pdf|zip|dmg|exe|mp4|webm|mp3|png|jpg|jpeg|gif|svg|json|xml|csv)$/i;
const DATED_SEGMENT = /\/(19\d\d|20\d\d)(?:[/-]\d{1,2}){1,2}(?:\/|$)/;

function parseUrl(text) {
  try {
    return new URL(text);
  } catch {
    return null;
  }
}

export function isInternalUrl(url) {
  return typeof url === 'string' && url.startsWith(INTERNAL_PREFIX);
}

// The page name of an internal URL: after "ombrix://", up to "/", "?" or "#".
export function internalPageName(url) {
  const s = String(url ?? '');
  const at = s.indexOf(INTERNAL_PREFIX);
  if (at < 0) return '';
  const rest = s.slice(at + INTERNAL_PREFIX.length);
  const end = rest.search(/[/?#]/);
  return end < 0 ? rest : rest.slice(0, end);
}

// The engine view of `url`: "ombrix://engine-view?url=" and the encoded
// target, with "&auto=1" when the engine was chosen automatically.
export function engineViewUrl(url, auto = false) {
  return `${ENGINE_VIEW}?url=${encodeURIComponent(String(url))}${auto ? '&auto=1' : ''}`;
}

// {url, auto} of an engine-view URL, or null.
export function parseEngineViewUrl(url) {
  if (typeof url !== 'string' || !url.startsWith(ENGINE_VIEW)) return null;
  const q = url.indexOf('?');
  if (q < 0) return null;
  const params = new URLSearchParams(url.slice(q + 1));
  const target = params.get('url');
  if (!target) return null;
  return { url: target, auto: params.get('auto') === '1' };
}

// What the address bar shows for a tab URL.
export function displayUrl(url) {
  const s = typeof url === 'string' ? url : '';
  const view = parseEngineViewUrl(s);
  if (view) return view.url;
  return isInternalUrl(s) ? '' : s;
}

// The host with its port, or the input itself when it is not a URL.
export function hostOf(url) {
  const u = parseUrl(url);
  return u ? u.host : String(url ?? '');
}

// The host name in lower case without one leading "www."; empty when not a URL.
export function bareHostname(url) {
  const u = parseUrl(url);
  if (!u) return '';
  const h = u.hostname.toLowerCase();
  return h.startsWith('www.') ? h.slice(4) : h;
}

// The hosts the https-only rule and the scheme guess leave on plain http:
// local development servers that never speak TLS.
export function isLocalHost(host) {
  const h = String(host).toLowerCase();
  return h === 'localhost' || h === '127.0.0.1' || h.endsWith('.localhost');
}

// The host name of an address written with "scheme://", before any port.
function typedHostName(url) {
  const afterScheme = url.replace(/^[a-z][a-z0-9+.-]*:\/\//i, '');
  const authority = afterScheme.split(/[/?#]/, 1)[0];
  const hostPort = authority.slice(authority.lastIndexOf('@') + 1);
  if (hostPort.startsWith('[')) return hostPort.slice(0, hostPort.indexOf(']') + 1);
  return hostPort.split(':', 1)[0];
}

export function fillTemplate(template, query) {
  const encoded = encodeURIComponent(query);
  return template.includes('%s') ? template.replace('%s', () => encoded) : template + encoded;
}

function engineSearch(engine, query) {
  const base = Object.hasOwn(SEARCH_ENGINES, engine) ? SEARCH_ENGINES[engine] : SEARCH_ENGINES.duckduckgo;
  return base + encodeURIComponent(query);
}

// The user's keywords (keyword → template) as entries, from a plain object or a Map.
export function keywordEntries(keywords) {
  if (keywords instanceof Map) return [...keywords.entries()].filter(([k, t]) => typeof k === 'string' && typeof t === 'string');
  if (keywords === null || typeof keywords !== 'object') return [];
  return Object.entries(keywords).filter(([, t]) => typeof t === 'string');
}

function siteTemplate(keyword, keywords) {
  const own = keywordEntries(keywords).find(([k]) => k === keyword);
  if (own) return own[1];
  return Object.hasOwn(SITE_SEARCHES, keyword) ? SITE_SEARCHES[keyword].template : null;
}

// {url, isSearch} for a text typed in the address bar.
export function resolveOmniboxInput(text, engine = 'duckduckgo', httpsOnly = false, customSearchUrl = '', keywords = {}) {
  const t = String(text ?? '').trim();
  if (isInternalUrl(t)) return { url: t, isSearch: false };

  const site = SITE_SEARCH.exec(t);
  if (site) {
    const template = siteTemplate(site[1].toLowerCase(), keywords);
    if (template !== null) return { url: fillTemplate(template, site[2]), isSearch: true };
  }

  const bang = BANG.exec(t);
  if (bang) {
    const key = bang[1].toLowerCase();
    if (BANG_TEMPLATES.has(key)) return { url: fillTemplate(BANG_TEMPLATES.get(key), bang[2] ?? ''), isSearch: true };
    return { url: engineSearch('duckduckgo', t), isSearch: true };
  }

  if (PASS_THROUGH.test(t)) return { url: t, isSearch: false };

  if (!/\s/.test(t) && ADDRESS_LIKE.test(t)) {
    let url = t;
    if (!HAS_SCHEME.test(url)) {
      // A local server without a scheme is reached the way it is served: over plain http.
      url = (isLocalHost(typedHostName(`x://${url}`)) ? 'http://' : 'https://') + url;
    }
    if (httpsOnly && /^http:\/\//i.test(url) && !isLocalHost(typedHostName(url))) url = `https://${url.slice(7)}`;
    return { url, isSearch: false };
  }

  const custom = typeof customSearchUrl === 'string' ? customSearchUrl.trim() : '';
  if (custom !== '') return { url: fillTemplate(custom, t), isSearch: true };
  return { url: engineSearch(engine, t), isSearch: true };
}

// Whether a page is reading matter the engine view draws well.
export function isReadingGradeUrl(url) {
  const u = parseUrl(url);
  if (!u || (u.protocol !== 'http:' && u.protocol !== 'https:')) return false;
  const path = u.pathname.toLowerCase();
  if (READING_PATH_BLOCKS.some((p) => path.includes(p))) return false;
  if (NON_READING_FILE.test(path)) return false;
  const host = bareHostname(url);
  if (READING_DOMAINS.some((d) => host === d || host.endsWith(`.${d}`))) return true;
  if (READING_PATH_MARKS.some((p) => path.includes(p))) return true;
  return DATED_SEGMENT.test(path);
}

// The URL a tab opens for `url`: the engine view for hosts the user put
// first in line for the engine, and (with `readingGradeEngine`) for reading
// matter whose host has not fallen back before; otherwise `url` itself.
// `routing` carries the settings {engineFirstHosts, readingGradeEngine} and
// the escape set `escapedHosts`.
export function applyEngineRouting(url, routing = {}) {
  if (typeof url !== 'string' || isInternalUrl(url)) return url;
  const u = parseUrl(url);
  if (!u || u.hostname === '') return url;
  const host = bareHostname(url);
  const listed = (v) => (Array.isArray(v) ? v : []);
  const engineFirst = listed(routing.engineFirstHosts).includes(host);
  const reading =
    !!routing.readingGradeEngine && !listed(routing.escapedHosts).includes(host) && isReadingGradeUrl(url);
  if (!engineFirst && !reading) return url;
  return engineViewUrl(url, reading && !engineFirst);
}
