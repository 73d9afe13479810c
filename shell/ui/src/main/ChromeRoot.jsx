// The window's root on the base background: the tab strip, the toolbar and
// the content row (the bookmarks sidebar, the content area and the About
// panel), or with vertical tabs the toolbar over the tab list and that row;
// then the palette, the settings drawer, the toast host and, on a first run,
// the splash and the onboarding. It starts the browser once per page load.
import { useEffect, useState } from 'react';
import { MotionConfig } from 'motion/react';
import { ContentArea } from '../components/content/ContentArea.jsx';
import NavigationToolbar from '../components/toolbar/NavigationToolbar.jsx';
import TabStrip from '../components/tabs/TabStrip.jsx';
import VerticalTabList from '../components/tabs/VerticalTabList.jsx';
import BookmarksSidebar from '../components/bookmarks/BookmarksSidebar.jsx';
import { useUiStore } from '../state/ui-store.js';
import ToastHost from '../components/overlays/ToastHost.jsx';
import CommandPalette from '../components/overlays/CommandPalette.jsx';
import { initBrowser } from './init-browser.js';
import { installShortcuts } from '../lib/shortcuts.js';
import { currentWindowLabelNow } from '../lib/window.js';
import SettingsModal from '../components/settings/SettingsModal.jsx';
import AboutPanel from '../components/settings/AboutPanel.jsx';
import SplashScreen from '../components/welcome/SplashScreen.jsx';
import Onboarding from '../components/welcome/Onboarding.jsx';
import { startScreens } from '../components/welcome/first-run.js';

export default function ChromeRoot() {
  const verticalTabs = useUiStore((s) => s.verticalTabs);
  const [screens] = useState(() => startScreens(currentWindowLabelNow()));
  const [splash, setSplash] = useState(screens.splash);
  const [onboarding, setOnboarding] = useState(screens.onboarding);
  useEffect(() => {
    // Strict mode mounts twice; initBrowser runs once per page load.
    initBrowser().catch((e) => console.warn('browser start stopped', e));
    installShortcuts();
  }, []);

  return (
    <MotionConfig reducedMotion="user">
      <div className="flex h-full flex-col" style={{ background: 'var(--b0)' }} data-role="chrome-root">
        {!verticalTabs && <TabStrip />}
        <NavigationToolbar />
        <div className="flex min-h-0 flex-1">
          {verticalTabs && <VerticalTabList />}
          <BookmarksSidebar />
          <ContentArea />
          <AboutPanel />
        </div>
      </div>
      <CommandPalette />
      <SettingsModal />
      <ToastHost />
      {splash && <SplashScreen onDone={() => setSplash(false)} />}
      {!splash && onboarding && <Onboarding onDone={() => setOnboarding(false)} />}
    </MotionConfig>
  );
}
