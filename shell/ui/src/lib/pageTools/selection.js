// The text the user has selected in the page.
import { askPageText, pageScript } from './page-script.js';

export const SELECTION_LIMIT = 4_000;

function selectionInPage(limit) {
  try {
    const pick = window.getSelection;
    if (typeof pick !== 'function') return '';
    return String(pick.call(window) ?? '').trim().slice(0, limit);
  } catch {
    return '';
  }
}

export const selectionScript = () => pageScript(selectionInPage, SELECTION_LIMIT);

export const getSelection = (tabId) => askPageText(tabId, selectionScript(), SELECTION_LIMIT);
