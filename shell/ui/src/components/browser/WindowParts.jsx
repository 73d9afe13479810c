// The content area where tab web views are placed, engine-view tabs are
// drawn and the active tab's internal page is mounted; the find bar's strip
// above it and the reader over both.
import { useLayoutEffect, useRef } from 'react';
import { browserStore, useBrowserStore } from '../../state/browserStore/index.js';
import { rectOf } from '../../lib/layout.js';
import { parseEngineViewUrl } from '../../lib/address.js';
import { isInternalUrl } from '../../state/browserStore/internal-pages.js';
import InternalPage from '../../pages/InternalPage.jsx';
import FindBar from '../find/FindBar.jsx';
import ReaderView from '../reader/ReaderView.jsx';

function EngineView({ tab }) {
  if (tab.engineError)
    return (
      <p className="p-4 text-sm" style={{ color: 'var(--red)' }}>
        {tab.engineError}
      </p>
    );
  if (!tab.engineFrame) return null;
  const f = tab.engineFrame;
  // One image pixel per CSS pixel: the frame is painted at the content width.
  return (
    <img
      alt=""
      draggable={false}
      src={`data:image/png;base64,${f.pngBase64}`}
      width={f.width}
      height={f.height}
      style={{ display: 'block', width: `${f.width}px`, height: `${f.height}px`, maxWidth: 'none' }}
    />
  );
}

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

  // The find bar takes a strip above the page: a tab's web view is a native
  // view over the chrome, so nothing the chrome draws can float over it.
  return (
    <div className="relative flex min-h-0 min-w-0 flex-1 flex-col" data-role="content-column">
      <FindBar />
      <div ref={area} className="relative min-h-0 flex-1 overflow-auto" data-role="content">
        {tab && parseEngineViewUrl(tab.url) === null && isInternalUrl(tab.url) && (
          // Keyed by tab and address: a page's state lasts only while its tab shows it.
          <InternalPage key={`${tab.id} ${tab.url}`} url={tab.url} />
        )}
        {tab && (!tab.hasWebview || parseEngineViewUrl(tab.url) !== null) && <EngineView tab={tab} />}
      </div>
      <ReaderView />
    </div>
  );
}
