// Find in page: the matches of a literal query marked in the page's text, a
// current match stepped through with wrap-around. The page keeps only the
// state (marks, current index, last query) under window.__ombrixFind; every
// step is its own self-contained script, so a page that replaces that object
// can confuse its own find, never run code of ours it wrote.
import { isDesktopShell, tabCommands } from '../tabs.js';
import { pageScript } from './page-script.js';

export const MATCH_BACKGROUND = '#ffd54f';
export const MATCH_STYLE = `background:${MATCH_BACKGROUND};color:#1a1614;border-radius:2px;`;
export const CURRENT_BACKGROUND = '#ff9800';
export const NO_MATCH = Object.freeze({ count: 0, index: 0 });

// Runs in the page: one find operation ("install", "search", "move",
// "clear"), answering a {count, index} record (true for install, null for clear).
function findInPage(op, query, caseSensitive, delta, matchStyle, matchBackground, currentBackground) {
  const none = { count: 0, index: 0 };
  try {
    const win = window;
    const doc = document;
    const key = '__ombrixFind';
    if (op === 'install') {
      if (!win[key] || typeof win[key] !== 'object') win[key] = { marks: [], index: -1, query: '' };
      return true;
    }
    const state = win[key];
    if (!state || typeof state !== 'object') return op === 'clear' ? null : none;
    const marks = () => (Array.isArray(state.marks) ? state.marks.filter((m) => m && m.nodeType === 1) : []);
    const clear = () => {
      for (const m of marks()) {
        const parent = m.parentNode;
        if (!parent) continue;
        parent.replaceChild(doc.createTextNode(m.textContent), m);
        parent.normalize();
      }
      state.marks = [];
      state.index = -1;
    };
    const move = (step) => {
      const list = marks();
      if (list.length === 0) return none;
      const at = Number.isInteger(state.index) ? state.index : -1;
      if (list[at]) list[at].style.background = matchBackground;
      const next = (((at + step) % list.length) + list.length) % list.length;
      state.index = next;
      list[next].style.background = currentBackground;
      list[next].scrollIntoView({ block: 'center', behavior: 'smooth' });
      return { count: list.length, index: next + 1 };
    };
    if (op === 'clear') {
      clear();
      return null;
    }
    if (op === 'move') return move(delta);
    // search
    clear();
    state.query = String(query);
    if (state.query === '') return none;
    let re;
    try {
      re = new RegExp(state.query.replace(/[-[\]{}()*+?.,\\^$|#\s]/g, '\\$&'), caseSensitive ? 'g' : 'gi');
    } catch {
      return none;
    }
    const body = doc.body;
    if (!body) return none;
    const view = doc.defaultView;
    const found = [];
    const walker = doc.createTreeWalker(body, NodeFilter.SHOW_TEXT);
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
      const text = n.data;
      const parent = n.parentElement;
      if (!parent || text.trim() === '') continue;
      if (/^(script|style|noscript)$/i.test(parent.nodeName)) continue;
      const cs = view.getComputedStyle(parent);
      if (cs.display === 'none' || cs.visibility === 'hidden') continue;
      re.lastIndex = 0;
      if (re.test(text)) found.push(n);
    }
    const list = [];
    for (const n of found) {
      const text = n.data;
      const fragment = doc.createDocumentFragment();
      let last = 0;
      re.lastIndex = 0;
      for (let m = re.exec(text); m; m = re.exec(text)) {
        if (m[0] === '') {
          re.lastIndex += 1;
          continue;
        }
        if (m.index > last) fragment.appendChild(doc.createTextNode(text.slice(last, m.index)));
        const mark = doc.createElement('ombrix-mark');
        mark.setAttribute('style', matchStyle);
        mark.textContent = m[0];
        fragment.appendChild(mark);
        list.push(mark);
        last = m.index + m[0].length;
      }
      if (last < text.length) fragment.appendChild(doc.createTextNode(text.slice(last)));
      n.parentNode.replaceChild(fragment, n);
    }
    state.marks = list;
    state.index = -1;
    return move(1);
  } catch {
    return op === 'install' ? false : op === 'clear' ? null : none;
  }
}

export const findScript = (op, query = '', caseSensitive = false, delta = 0) =>
  pageScript(findInPage, op, query, caseSensitive, delta, MATCH_STYLE, MATCH_BACKGROUND, CURRENT_BACKGROUND);

// A page's answer as a FindResult; anything else counts as no match.
export function findResultOf(answer) {
  const count = Number.isInteger(answer?.count) && answer.count > 0 ? answer.count : 0;
  const index = count > 0 && Number.isInteger(answer?.index) && answer.index >= 1 && answer.index <= count ? answer.index : 0;
  return { count, index };
}

const ask = async (tabId, js) => findResultOf(await tabCommands.evalInTabWithResult(tabId, js));

export const findApi = {
  install: (tabId) => (isDesktopShell() ? tabCommands.evalInTab(tabId, findScript('install')) : Promise.resolve()),
  search: (tabId, query, caseSensitive) => ask(tabId, findScript('search', String(query ?? ''), !!caseSensitive)),
  next: (tabId) => ask(tabId, findScript('move', '', false, 1)),
  prev: (tabId) => ask(tabId, findScript('move', '', false, -1)),
  clear: (tabId) => (isDesktopShell() ? tabCommands.evalInTab(tabId, findScript('clear')) : Promise.resolve()),
};
