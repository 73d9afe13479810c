// The window's root: the tab strip, the toolbar and the content area on the
// base background, then the toast host. It starts the browser once per page load.
import { useEffect } from 'react';
import { MotionConfig } from 'motion/react';
import { ContentArea, NavigationToolbar, TabStrip } from '../components/browser/WindowParts.jsx';
import ToastHost from '../components/overlays/ToastHost.jsx';
import { initBrowser } from './init-browser.js';

export default function ChromeRoot() {
  useEffect(() => {
    // Strict mode mounts twice; initBrowser runs once per page load.
    initBrowser().catch((e) => console.warn('browser start stopped', e));
  }, []);

  return (
    <MotionConfig reducedMotion="user">
      <div className="flex h-full flex-col" style={{ background: 'var(--b0)' }} data-role="chrome-root">
        <TabStrip />
        <NavigationToolbar />
        <div className="flex min-h-0 flex-1">
          <ContentArea />
        </div>
      </div>
      <ToastHost />
    </MotionConfig>
  );
}
