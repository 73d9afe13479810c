// The part of the window below the toolbar where pages appear. Tab web views
// are native views the shell lays over the rectangle this area reports; the
// area itself draws internal pages, engine-view frames and the placeholder of
// a suspended tab, and hosts the split divider on top; the find bar's strip
// above it and the reader over both.
import { useLayoutEffect, useRef } from 'react';
import { browserStore, useBrowserStore } from '../../state/browserStore/index.js';
import { rectOf } from '../../lib/layout.js';
import { internalPageName, parseEngineViewUrl } from '../../lib/address.js';
import { isInternalUrl } from '../../state/browserStore/internal-pages.js';
import InternalPage, { internalPageFor } from '../../pages/InternalPage.jsx';
import EngineViewPage from '../../pages/engine/EngineViewPage.jsx';
import SplitDivider from './SplitDivider.jsx';
import SuspendedPlaceholder from './SuspendedPlaceholder.jsx';
import FindBar from '../find/FindBar.jsx';
import ReaderView from '../reader/ReaderView.jsx';

// A page name this chrome has no page for yet.
function PageOnItsWay({ name }) {
  return (
    <div className="flex h-full items-center justify-center" data-role="page-on-its-way">
      <div className="rounded-[14px] px-[20px] py-[16px] text-[13px]" style={{ background: 'var(--b1)', border: '1px solid var(--bd)', color: 'var(--t2)' }}>
        {'The '}
        {name}
        {' page is on its way.'}
      </div>
    </div>
  );
}

// Keyed by tab and address: a page's state lasts only while its tab shows it.
function InternalPageView({ tab }) {
  if (parseEngineViewUrl(tab.url) !== null) return <EngineViewPage key={tab.id} tab={tab} />;
  const name = internalPageName(tab.url);
  const pageUrl = `ombrix://${name}`;
  if (internalPageFor(pageUrl) === null) return <PageOnItsWay name={name} />;
  return <InternalPage key={`${tab.id} ${tab.url}`} url={pageUrl} />;
}

// Reports the area's rectangle once on mount and then at most once per frame
// while its size observer fires.
function useContentRectReport(area) {
  useLayoutEffect(() => {
    const el = area.current;
    let frame = null;
    const report = () => browserStore.getState().setContentRect(rectOf(el));
    const schedule = () => {
      if (frame !== null) cancelAnimationFrame(frame);
      frame = requestAnimationFrame(() => {
        frame = null;
        report();
      });
    };
    report();
    const observer = new ResizeObserver(schedule);
    observer.observe(el);
    // A window resize can move the area without changing its size.
    window.addEventListener('resize', schedule);
    return () => {
      observer.disconnect();
      window.removeEventListener('resize', schedule);
      if (frame !== null) cancelAnimationFrame(frame);
    };
  }, [area]);
}

export function ContentArea() {
  const area = useRef(null);
  const tab = useBrowserStore((s) => s.tabs[s.activeTabId] ?? null);
  useContentRectReport(area);

  let body = null;
  if (tab && isInternalUrl(tab.url)) body = <InternalPageView tab={tab} />;
  else if (tab && tab.suspended && !tab.hasWebview) body = <SuspendedPlaceholder tabId={tab.id} />;

  // The find bar takes a strip above the page: a tab's web view is a native
  // view over the chrome, so nothing the chrome draws can float over it.
  return (
    <div className="relative flex min-h-0 min-w-0 flex-1 flex-col" data-role="content-column">
      <FindBar />
      <div ref={area} className="relative min-h-0 flex-1 overflow-auto" data-role="content">
        {body}
        <SplitDivider />
      </div>
      <ReaderView />
    </div>
  );
}

export default ContentArea;
