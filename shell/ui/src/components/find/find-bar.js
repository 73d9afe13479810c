// The find bar's timing, its strip and its counter text.
export const FIND_DEBOUNCE_MS = 120;
export const FIND_FOCUS_DELAY_MS = 20;
// The strip the bar sits in at the top of the content area: the bar's 42 px
// and 6 px above and below.
export const FIND_STRIP_HEIGHT = 54;

export function findCounterText(query, result) {
  if (query === '') return '';
  return result.count > 0 ? `${result.index}/${result.count}` : '0/0';
}
