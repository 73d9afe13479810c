// The article of a page for reader mode: the block with the most text, least
// weighed down by links, taken out of the page with its clutter removed. The
// markup is cleaned again by the chrome before it is shown.
import { tabCommands } from '../tabs.js';
import { pageScript } from './page-script.js';

export const READER_MIN_WORDS = 80;
export const NEUTRAL_ARTICLE = Object.freeze({ title: '', byline: '', html: '', wordCount: 0, ok: false });

// Runs in the page; answers the article as JSON text.
function readerInPage(minWords) {
  const neutral = JSON.stringify({ title: '', byline: '', html: '', wordCount: 0, ok: false });
  try {
    const doc = document;
    const Url = URL;
    const body = doc.body;
    if (!body) return neutral;
    const textOf = (el) => String(el.innerText ?? el.textContent ?? '');
    let best = null;
    let bestScore = -1;
    const candidates = doc.querySelectorAll('article, main, [role=main], .post, .article, .entry, .content, #content, section, div');
    for (const el of candidates) {
      const paragraphs = el.querySelectorAll('p').length;
      if (paragraphs < 2) continue;
      const length = textOf(el).length;
      if (length < 500) continue;
      let linkText = 0;
      for (const a of el.querySelectorAll('a')) linkText += textOf(a).length;
      const density = Math.min(1, linkText / Math.max(1, length));
      const score = length * (1 - density) * Math.min(paragraphs, 40);
      if (score > bestScore) {
        best = el;
        bestScore = score;
      }
    }
    const winner = best ?? body;
    const words = textOf(winner).split(/\s+/).filter((w) => w !== '').length;
    const clone = winner.cloneNode(true);
    const clutter =
      'script, style, noscript, iframe, object, embed, form, nav, aside, header, footer, .ad, .ads, ' +
      '[class*=advert], [id*=advert], [class*=share], [class*=comment], [class*=related], [class*=promo], button';
    for (const el of clone.querySelectorAll(clutter)) el.remove();
    const absolute = (value) => {
      try {
        return new Url(value, doc.baseURI).href;
      } catch {
        return value;
      }
    };
    for (const el of [clone, ...clone.querySelectorAll('*')]) {
      for (const attr of [...el.attributes]) {
        const name = attr.name.toLowerCase();
        const value = attr.value.trim().toLowerCase();
        if (
          name.startsWith('on') ||
          ((name === 'href' || name === 'src') && value.startsWith('javascript:')) ||
          (name === 'style' && (value.includes('expression') || value.includes('javascript:')))
        )
          el.removeAttribute(attr.name);
      }
      const tag = el.tagName.toLowerCase();
      if (tag === 'img' && el.hasAttribute('src')) el.setAttribute('src', absolute(el.getAttribute('src')));
      if (tag === 'a' && el.hasAttribute('href')) {
        el.setAttribute('href', absolute(el.getAttribute('href')));
        el.setAttribute('target', '_blank');
      }
    }
    const h1 = doc.querySelector('h1');
    const title = (h1 ? textOf(h1).trim() : '') || String(doc.title ?? '').trim();
    const author = doc.querySelector('[rel=author], .author, .byline, [class*=author]');
    const byline = author ? textOf(author).trim() : '';
    return JSON.stringify({ title, byline, html: clone.innerHTML, wordCount: words, ok: words > minWords });
  } catch {
    return neutral;
  }
}

export const readerScript = () => pageScript(readerInPage, READER_MIN_WORDS);

// An answer of the page as a ReaderArticle: fields of the wrong type become
// their neutral values, and `ok` needs the word count.
export function articleFromAnswer(answer) {
  let a;
  try {
    a = typeof answer === 'string' ? JSON.parse(answer) : null;
  } catch {
    a = null;
  }
  if (!a || typeof a !== 'object') return { ...NEUTRAL_ARTICLE };
  const text = (v) => (typeof v === 'string' ? v : '');
  const wordCount = Number.isFinite(a.wordCount) && a.wordCount > 0 ? Math.floor(a.wordCount) : 0;
  return { title: text(a.title), byline: text(a.byline), html: text(a.html), wordCount, ok: a.ok === true && wordCount > READER_MIN_WORDS };
}

// A failing command reaches the caller; an unreadable answer is the neutral article.
export async function extractReader(tabId) {
  return articleFromAnswer(await tabCommands.evalInTabWithResult(tabId, readerScript()));
}
