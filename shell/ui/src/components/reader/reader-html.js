// The article markup a page handed over, made safe to show inside the
// chrome: an allow-list of the reader's text and media elements and a few
// plain attributes, parsed in an inert document (DOMPurify). Links keep only
// http: and https: targets and open apart from the chrome; images keep only
// http:, https: and data:image/ sources. Everything else (SVG, MathML, style,
// forms, frames, base, srcset, event attributes) is dropped. The chrome's
// content security policy, which runs no inline script, stays behind it.
import createDOMPurify from 'dompurify';

export const READER_TAGS = Object.freeze([
  'p', 'br', 'hr', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'a', 'img', 'figure', 'figcaption',
  'blockquote', 'q', 'cite', 'pre', 'code', 'kbd', 'samp', 'var', 'em', 'strong', 'b', 'i', 'u', 's',
  'del', 'ins', 'mark', 'small', 'sub', 'sup', 'abbr', 'time', 'ul', 'ol', 'li', 'dl', 'dt', 'dd',
  'table', 'thead', 'tbody', 'tfoot', 'tr', 'th', 'td', 'caption', 'span', 'div', 'section', 'article',
]);
export const READER_ATTRIBUTES = Object.freeze([
  'href', 'src', 'alt', 'title', 'width', 'height', 'colspan', 'rowspan', 'datetime', 'lang', 'dir', 'start', 'reversed',
]);
export const LINK_REL = 'noopener noreferrer';

// The protocol of an absolute address, or null for a relative or broken one.
function protocolOf(value) {
  try {
    return new URL(value).protocol;
  } catch {
    return null;
  }
}

const isWebAddress = (value) => {
  const p = protocolOf(value);
  return p === 'http:' || p === 'https:';
};
const isImageSource = (value) => isWebAddress(value) || /^data:image\//i.test(String(value).trim());

const TAG_SET = new Set(READER_TAGS);
const ATTRIBUTE_SET = new Set(READER_ATTRIBUTES);

// The rules for one element's links and sources: links open apart from the
// chrome and only to web addresses; only images load, and only from the web
// or inline image data.
function fixAddresses(el, tag) {
  if (tag === 'a') {
    if (el.hasAttribute('href') && !isWebAddress(el.getAttribute('href'))) el.removeAttribute('href');
    el.setAttribute('rel', LINK_REL);
    el.setAttribute('target', '_blank');
  } else if (el.hasAttribute('href')) el.removeAttribute('href');
  if (el.hasAttribute('src') && !(tag === 'img' && isImageSource(el.getAttribute('src')))) el.removeAttribute('src');
}

// A second pass of the same allow-list over DOMPurify's output in an inert
// template: should the library ever let something through (an engine it does
// not know, a parser difference), the element goes with its subtree and the
// attribute goes.
function enforceAllowList(html) {
  const template = document.createElement('template');
  template.innerHTML = html;
  for (const el of [...template.content.querySelectorAll('*')]) {
    if (!template.content.contains(el)) continue; // went with a removed ancestor
    const tag = el.nodeName.toLowerCase();
    if (!TAG_SET.has(tag) || el.namespaceURI !== 'http://www.w3.org/1999/xhtml') {
      el.remove();
      continue;
    }
    for (const attr of [...el.attributes]) {
      const name = attr.name.toLowerCase();
      if (!ATTRIBUTE_SET.has(name) && !(tag === 'a' && (name === 'rel' || name === 'target'))) el.removeAttribute(attr.name);
    }
    fixAddresses(el, tag);
  }
  return template.innerHTML;
}

let purifier = null;

function readerPurifier() {
  if (purifier) return purifier;
  purifier = createDOMPurify(window);
  purifier.addHook('afterSanitizeAttributes', (node) => {
    if (node.nodeType === 1) fixAddresses(node, node.nodeName.toLowerCase());
  });
  return purifier;
}

const CONFIG = Object.freeze({
  ALLOWED_TAGS: [...READER_TAGS],
  ALLOWED_ATTR: [...READER_ATTRIBUTES],
  ALLOW_DATA_ATTR: false,
  ALLOW_ARIA_ATTR: false,
  ALLOW_UNKNOWN_PROTOCOLS: false,
  ALLOWED_URI_REGEXP: /^(?:https?:|data:image\/)/i,
  WHOLE_DOCUMENT: false,
  RETURN_DOM: false,
});

// The article's markup as the chrome may insert it; empty for anything that is not text.
export function sanitizeReaderHtml(html) {
  if (typeof html !== 'string' || html === '') return '';
  const purify = readerPurifier();
  // Without a usable DOM the library hands its input back unchanged: show nothing.
  if (!purify.isSupported) return '';
  return enforceAllowList(purify.sanitize(html, CONFIG));
}
