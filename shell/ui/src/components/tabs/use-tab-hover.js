// The hover state of a tab layout: a tab's card is shown once the pointer
// has rested on it for HOVER_DELAY_MS, and hidden as soon as it leaves.
import { useCallback, useEffect, useRef, useState } from 'react';
import { HOVER_DELAY_MS } from './hover-card.js';

export function useTabHover() {
  const [shown, setShown] = useState(null);
  const timer = useRef(null);
  const enter = useCallback((tabId, element, side = 'below') => {
    clearTimeout(timer.current);
    setShown(null);
    const r = element.getBoundingClientRect();
    const anchor = { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    timer.current = setTimeout(() => setShown({ tabId, anchor, side }), HOVER_DELAY_MS);
  }, []);
  const leave = useCallback(() => {
    clearTimeout(timer.current);
    setShown(null);
  }, []);
  useEffect(() => () => clearTimeout(timer.current), []);
  return { shown, enter, leave };
}
