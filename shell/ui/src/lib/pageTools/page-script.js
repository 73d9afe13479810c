import { isDesktopShell, tabCommands } from '../tabs.js';

// A page tool travels to the tab as the text of one immediately invoked
// function: the function's own source with its arguments as JSON literals, so
// nothing the page defines can reach into the call, and text from the user
// (a find query) is never spliced into code.
export function pageScript(fn, ...args) {
  return `(${fn.toString()})(${args.map((a) => JSON.stringify(a ?? null)).join(', ')})`;
}

// The text a script answers, at most `limit` characters; empty outside the
// desktop shell, when the command fails or when the answer is not text.
export async function askPageText(tabId, js, limit) {
  if (!isDesktopShell()) return '';
  try {
    const text = await tabCommands.evalInTabWithResult(tabId, js);
    return typeof text === 'string' ? text.slice(0, limit) : '';
  } catch {
    return '';
  }
}
