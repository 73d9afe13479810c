// The user's keyword search shortcuts as the settings edit them: a map of
// keyword → URL template with "%s" where the query goes.
import { keywordEntries } from '../../lib/address.js';

// {keyword, template} from the two typed fields, or null when they do not make
// a shortcut: the keyword loses surrounding space and one leading "@" and is
// lower-cased; it must be non-empty and hold no space (the address bar ends a
// keyword at the first one), and the trimmed template must hold "%s".
export function keywordFromInput(keywordText, templateText) {
  let keyword = String(keywordText ?? '').trim();
  if (keyword.startsWith('@')) keyword = keyword.slice(1);
  keyword = keyword.toLowerCase();
  const template = String(templateText ?? '').trim();
  if (keyword === '' || /\s/.test(keyword) || !template.includes('%s')) return null;
  return { keyword, template };
}

// The map with `keyword` set to `template` (an earlier template replaced).
export function withKeyword(keywords, keyword, template) {
  return { ...Object.fromEntries(keywordEntries(keywords)), [keyword]: template };
}

export function withoutKeyword(keywords, keyword) {
  return Object.fromEntries(keywordEntries(keywords).filter(([k]) => k !== keyword));
}

// The user's shortcuts as [keyword, template], sorted by keyword.
export function sortedKeywords(keywords) {
  return keywordEntries(keywords).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
}
