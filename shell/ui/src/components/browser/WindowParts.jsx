// The content area where tab web views are placed, engine-view tabs are
// drawn and the active tab's internal page is mounted.
import { useLayoutEffect, useRef } from 'react';
import { browserStore, useBrowserStore } from '../../state/browserStore/index.js';
import { rectOf } from '../../lib/layout.js';
import { parseEngineViewUrl } from '../../lib/address.js';
import { isInternalUrl } from '../../state/browserStore/internal-pages.js';
import InternalPage from '../../pages/InternalPage.jsx';
import EngineViewPage from '../../pages/engine/EngineViewPage.jsx';

export function ContentArea() {
  const area = useRef(null);
  const tab = useBrowserStore((s) => s.tabs[s.activeTabId] ?? null);

  useLayoutEffect(() => {
    const el = area.current;
    const report = () => browserStore.getState().setContentRect(rectOf(el));
    report();
    const observer = new ResizeObserver(report);
    observer.observe(el);
    window.addEventListener('resize', report);
    return () => {
      observer.disconnect();
      window.removeEventListener('resize', report);
    };
  }, []);

  return (
    <div ref={area} className="relative min-h-0 flex-1 overflow-auto" data-role="content">
      {tab && parseEngineViewUrl(tab.url) === null && isInternalUrl(tab.url) && (
        // Keyed by tab and address: a page's state lasts only while its tab shows it.
        <InternalPage key={`${tab.id} ${tab.url}`} url={tab.url} />
      )}
      {tab && parseEngineViewUrl(tab.url) !== null && <EngineViewPage key={tab.id} tab={tab} />}
    </div>
  );
}
