// The row under the tab strip: the active tab's buttons, the address bar,
// its badges and the menu button that opens the application menu. It owns
// no data beyond whether the menu is open; everything else comes from the
// stores on each change.
import { useCallback, useState } from 'react';
import { browserStore, useBrowserStore } from '../../state/browserStore/index.js';
import { useUiStore, uiStore } from '../../state/ui-store.js';
import { useResearchStore } from '../../state/research-store.js';
import { readerStore } from '../../state/reader-store.js';
import { togglePip } from '../../lib/pageTools/index.js';
import { IS_MAC } from '../tabs/platform.js';
import Omnibox from './Omnibox.jsx';
import AppMenu from './AppMenu.jsx';
import ToolbarButton from './ToolbarButton.jsx';
import UpdateNotice from './UpdateNotice.jsx';
import MediaIndicator from './MediaIndicator.jsx';
import PageChangeNotice from './PageChangeNotice.jsx';
import { splitCandidate, toolbarState } from './app-menu-items.js';
import { goHome } from '../tabs/TabStrip.jsx';
import {
  BackIcon,
  ClipIcon,
  ForwardIcon,
  HomeIcon,
  MenuIcon,
  PipIcon,
  PrivateIcon,
  ReaderIcon,
  ReloadIcon,
  SidebarIcon,
  SplitIcon,
  StopIcon,
} from './ToolbarIcons.jsx';

export const PRIVATE_COLOR = '#a78bfa';
const MENU_TOP = 46;
const MENU_RIGHT_INSET = 12;

function toggleSplit() {
  const s = browserStore.getState();
  if (s.splitTabId) {
    s.setSplitTab(null);
    return;
  }
  const id = splitCandidate(s);
  if (id !== null) s.setSplitTab(id);
}

export default function NavigationToolbar({ macPadding = false }) {
  const [menuAt, setMenuAt] = useState(null);
  const tab = useBrowserStore((s) => s.tabs[s.activeTabId] ?? null);
  const splitTabId = useBrowserStore((s) => s.splitTabId);
  const verticalTabs = useUiStore((s) => s.verticalTabs);
  const researchActive = useResearchStore((s) => typeof s.activeProjectId === 'string' && s.activeProjectId !== '');
  const closeMenu = useCallback(() => setMenuAt(null), []);
  const { webPage, canNavigate, reloadable, loading, splitLabel, splitEnabled, zoomShown } = toolbarState({
    tabs: tab ? { [tab.id]: tab } : {},
    activeTabId: tab?.id ?? null,
    splitTabId,
  });
  const act = (fn) => () => {
    const s = browserStore.getState();
    if (s.activeTabId !== null) fn(s, s.activeTabId);
  };

  return (
    <div
      className="flex h-[44px] shrink-0 items-center gap-[6px]"
      style={{
        background: 'var(--b1)',
        borderBottom: '1px solid var(--bd)',
        paddingLeft: macPadding && IS_MAC ? 84 : 10,
        paddingRight: 10,
      }}
      data-role="toolbar"
      data-drag-region={macPadding ? 'true' : undefined}
    >
      <ToolbarButton label="Toggle bookmarks sidebar" role="sidebar-toggle" onClick={() => uiStore.getState().toggleBookmarksSidebar()}>
        <SidebarIcon />
      </ToolbarButton>
      {verticalTabs && (
        <ToolbarButton label="Home" role="home" onClick={goHome}>
          <HomeIcon />
        </ToolbarButton>
      )}
      <ToolbarButton label="Back" role="back" disabled={!canNavigate} onClick={act((s, id) => s.goBack(id))}>
        <BackIcon />
      </ToolbarButton>
      <ToolbarButton label="Forward" role="forward" disabled={!canNavigate} onClick={act((s, id) => s.goForward(id))}>
        <ForwardIcon />
      </ToolbarButton>
      {loading ? (
        <ToolbarButton label="Stop" role="stop" onClick={act((s, id) => s.stopTab(id))}>
          <StopIcon />
        </ToolbarButton>
      ) : (
        <ToolbarButton label="Reload" role="reload" disabled={!reloadable} onClick={act((s, id) => s.reloadTab(id))}>
          <ReloadIcon />
        </ToolbarButton>
      )}
      <Omnibox />
      {tab?.incognito && (
        <span
          data-role="private-badge"
          title="Private tab: no history or cookies are saved"
          className="flex h-[26px] shrink-0 items-center gap-[4px] rounded-[8px] px-[8px] text-[11px] uppercase"
          style={{
            color: PRIVATE_COLOR,
            background: `color-mix(in srgb, ${PRIVATE_COLOR}, transparent 82%)`,
            border: `1px solid color-mix(in srgb, ${PRIVATE_COLOR}, transparent 55%)`,
          }}
        >
          <PrivateIcon />
          Private
        </span>
      )}
      {zoomShown && (
        <button
          type="button"
          data-role="zoom-badge"
          title="Reset zoom to 100%"
          className="h-[26px] shrink-0 rounded-[8px] px-[8px] font-mono text-[11px]"
          style={{ color: 'var(--acc)', background: 'var(--acc-light)' }}
          onClick={act((s, id) => s.zoomTab(id, 'reset'))}
        >
          {`${Math.round((tab.zoom ?? 1) * 100)}%`}
        </button>
      )}
      <ToolbarButton label="Reader mode" role="reader" disabled={!webPage} onClick={() => readerStore.getState().toggle()}>
        <ReaderIcon />
      </ToolbarButton>
      <ToolbarButton label="Picture in picture" role="pip" disabled={!webPage} onClick={act((s, id) => void togglePip(id))}>
        <PipIcon />
      </ToolbarButton>
      <ToolbarButton label={splitLabel} role="split" disabled={!splitEnabled} onClick={toggleSplit}>
        <SplitIcon />
      </ToolbarButton>
      {researchActive && (
        <ToolbarButton label="Clip selection to research" role="clip" disabled={!webPage}>
          <ClipIcon />
        </ToolbarButton>
      )}
      <PageChangeNotice />
      <UpdateNotice />
      <MediaIndicator />
      <ToolbarButton
        label="Menu"
        role="menu-button"
        onClick={() => setMenuAt({ x: window.innerWidth - MENU_RIGHT_INSET, y: MENU_TOP })}
      >
        <MenuIcon />
      </ToolbarButton>
      {menuAt && <AppMenu x={menuAt.x} y={menuAt.y} onClose={closeMenu} />}
    </div>
  );
}
