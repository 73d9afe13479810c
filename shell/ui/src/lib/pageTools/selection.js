// The text the user has selected in the page.
import { isDesktopShell, tabCommands } from '../tabs.js';
import { pageScript } from './page-script.js';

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

export async function getSelection(tabId) {
  if (!isDesktopShell()) return '';
  try {
    const text = await tabCommands.evalInTabWithResult(tabId, selectionScript());
    return typeof text === 'string' ? text.slice(0, SELECTION_LIMIT) : '';
  } catch {
    return '';
  }
}
