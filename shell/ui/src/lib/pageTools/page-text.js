// The page's visible text for the local page-text index.
import { askPageText, pageScript } from './page-script.js';

export const PAGE_TEXT_LIMIT = 200_000;

// Runs in the page. Its rendered text: a walk of the live body that leaves
// out script, style, noscript, iframe, svg and template subtrees, elements
// that are not displayed and text whose parent is invisible; text nodes of
// different blocks are kept apart by a blank, runs of white space collapse to
// one blank. The page's globals are taken once at the start of the run.
function pageTextInPage(limit) {
  try {
    const doc = document;
    const view = doc.defaultView;
    const body = doc.body;
    if (!body) return '';
    const skipped = new Set(['SCRIPT', 'STYLE', 'NOSCRIPT', 'IFRAME', 'SVG', 'TEMPLATE']);
    const styles = new Map();
    const styleOf = (el) => {
      let cs = styles.get(el);
      if (!cs) {
        const c = view.getComputedStyle(el);
        cs = { display: c.display, visibility: c.visibility };
        styles.set(el, cs);
      }
      return cs;
    };
    const blockOf = (el) => {
      let b = el;
      while (b !== body && b.parentElement && /^(inline|contents)/.test(styleOf(b).display)) b = b.parentElement;
      return b;
    };
    const walker = doc.createTreeWalker(body, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT, {
      acceptNode(n) {
        if (n.nodeType === 1) {
          if (skipped.has(String(n.nodeName).toUpperCase()) || styleOf(n).display === 'none') return NodeFilter.FILTER_REJECT;
          return NodeFilter.FILTER_SKIP;
        }
        const parent = n.parentElement;
        return parent && styleOf(parent).visibility !== 'hidden' ? NodeFilter.FILTER_ACCEPT : NodeFilter.FILTER_SKIP;
      },
    });
    const parts = [];
    let size = 0;
    let lastBlock = null;
    for (let n = walker.nextNode(); n && size <= limit; n = walker.nextNode()) {
      const block = blockOf(n.parentElement);
      const text = String(n.data);
      if (lastBlock !== null && block !== lastBlock) parts.push(' ');
      parts.push(text);
      size += text.length + 1;
      lastBlock = block;
    }
    return parts.join('').replace(/\s+/g, ' ').trim().slice(0, limit);
  } catch {
    return '';
  }
}

export const pageTextScript = () => pageScript(pageTextInPage, PAGE_TEXT_LIMIT);

// The text of the tab's page; empty when the command fails or answers nothing.
export const extractPageText = (tabId) => askPageText(tabId, pageTextScript(), PAGE_TEXT_LIMIT);
