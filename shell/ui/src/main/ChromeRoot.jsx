// The window's root on the base background: the tab strip, the toolbar and
// the content area, or with vertical tabs the toolbar over the tab list and
// the content area; then the toast host. It starts the browser once per page
// load.
import { useEffect } from 'react';
import { MotionConfig } from 'motion/react';
import { ContentArea } from '../components/browser/WindowParts.jsx';
import NavigationToolbar from '../components/toolbar/NavigationToolbar.jsx';
import TabStrip from '../components/tabs/TabStrip.jsx';
import VerticalTabList from '../components/tabs/VerticalTabList.jsx';
import { useUiStore } from '../state/ui-store.js';
import ToastHost from '../components/overlays/ToastHost.jsx';
import { initBrowser } from './init-browser.js';

export default function ChromeRoot() {
  const verticalTabs = useUiStore((s) => s.verticalTabs);
  useEffect(() => {
    // Strict mode mounts twice; initBrowser runs once per page load.
    initBrowser().catch((e) => console.warn('browser start stopped', e));
  }, []);

  return (
    <MotionConfig reducedMotion="user">
      <div className="flex h-full flex-col" style={{ background: 'var(--b0)' }} data-role="chrome-root">
        {!verticalTabs && <TabStrip />}
        <NavigationToolbar />
        <div className="flex min-h-0 flex-1">
          {verticalTabs && <VerticalTabList />}
          <ContentArea />
        </div>
      </div>
      <ToastHost />
    </MotionConfig>
  );
}
