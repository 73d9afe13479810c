// The window's top row with horizontal tabs: Home, the page security shield, the tab row with its groups
// and the New-tab button, and the window buttons. Its empty areas drag the
// window.
import { useEffect, useMemo, useRef, useState } from 'react';
import { browserStore, NEWTAB_URL } from '../../state/browserStore/index.js';
import { settingsStore, useSettingsStore } from '../../state/settings-store.js';
import ContextMenu from '../menus/ContextMenu.jsx';
import DropIndicator from './DropIndicator.jsx';
import GroupChip from './GroupChip.jsx';
import StripTab from './StripTab.jsx';
import WindowControls from './WindowControls.jsx';
import SecurityButton from '../toolbar/SecurityButton.jsx';
import { PlusGlyph } from './TabGlyphs.jsx';
import { IS_MAC } from './platform.js';
import { groupRunSizing, tabWidths } from './tab-widths.js';
import { useTabLayout } from './use-tab-layout.js';
import { useReorderSpring } from './use-reorder-spring.js';

// Home: the first tab already on the home page, else a new one.
export function goHome() {
  const target = String(settingsStore.getState().homepageUrl ?? '').trim() || NEWTAB_URL;
  const s = browserStore.getState();
  const open = s.tabOrder.find((id) => s.tabs[id]?.url === target);
  if (open) s.activateTab(open);
  else s.openTab({ url: target });
}

function HomeGlyph() {
  return (
    <svg width="15" height="15" viewBox="0 0 16 16" fill="none" stroke="currentColor" strokeWidth="1.4" strokeLinejoin="round" aria-hidden="true">
      <path d="M2.5 7.2L8 2.5l5.5 4.7V13a.5.5 0 0 1-.5.5H9.5V10h-3v3.5H3a.5.5 0 0 1-.5-.5z" />
    </svg>
  );
}

const SquareButton = ({ label, role, onClick, children }) => (
  <button
    type="button"
    aria-label={label}
    title={label}
    data-role={role}
    onClick={onClick}
    className="flex h-[28px] w-[28px] shrink-0 items-center justify-center rounded-[8px] hover:bg-[var(--b3)]"
    style={{ color: 'var(--t2)' }}
  >
    {children}
  </button>
);

function GroupRun({ group, tabIds, tabs, activeTabId, dragId, fluid, register, handlers, renamingGroupId }) {
  const dragging = dragId === group.id;
  return (
    <div
      data-flip-id={group.id}
      data-role="group-run"
      data-group-id={group.id}
      className={`accent-${group.color} flex min-w-0 items-end gap-[4px]`}
      style={{
        ...groupRunSizing(tabIds, fluid, group.collapsed),
        boxShadow: 'inset 0 -2px 0 var(--acc)',
        opacity: dragging ? 0.4 : 1,
      }}
    >
      <GroupChip
        group={group}
        count={tabIds.length}
        renaming={renamingGroupId === group.id}
        register={register(group.id, 'group')}
        handlers={handlers}
        variant="strip"
      />
      {!group.collapsed &&
        tabIds.map((id) => (
          <StripTab
            key={id}
            tab={tabs[id]}
            active={id === activeTabId}
            dragging={dragId === id}
            register={register(id, 'tab')}
            handlers={handlers}
            weight={fluid?.weights[id]}
            iconOnly={fluid?.iconOnly.has(id) ?? false}
          />
        ))}
    </div>
  );
}

export default function TabStrip() {
  const layout = useTabLayout('x');
  const { tabs, tabOrder, activeTabId, segments, drag, menu, closeMenu, handlers } = layout;
  const fluidTabs = useSettingsStore((s) => s.fluidTabs);
  const row = useRef(null);
  const [rowWidth, setRowWidth] = useState(0);

  useEffect(() => {
    const el = row.current;
    if (!fluidTabs || !el || typeof ResizeObserver === 'undefined') return undefined;
    const observer = new ResizeObserver((entries) => setRowWidth(entries[entries.length - 1].contentRect.width));
    observer.observe(el);
    return () => observer.disconnect();
  }, [fluidTabs]);

  const fluid = useMemo(
    () => tabWidths({ tabs, tabOrder, activeTabId, rowWidth, fluidTabs }),
    [tabs, tabOrder, activeTabId, rowWidth, fluidTabs],
  );
  const dragId = drag.drag?.id ?? null;
  useReorderSpring(row, dragId);

  return (
    <div
      data-role="tab-strip"
      data-drag-region="true"
      className="flex h-[40px] shrink-0 items-end select-none"
      style={{ background: 'var(--b1)', paddingLeft: IS_MAC ? 84 : 8, paddingRight: 8 }}
    >
      <div className="mr-[4px] mb-[4px]">
        <SquareButton label="Home" role="home" onClick={goHome}>
          <HomeGlyph />
        </SquareButton>
      </div>
      <SecurityButton />
      <div
        ref={row}
        data-role="tab-row"
        data-drag-region="true"
        className="flex h-full min-w-0 flex-1 items-end gap-[4px] overflow-x-auto overflow-y-hidden pt-[6px]"
        style={{ scrollbarWidth: 'none' }}
      >
        {segments.map((seg) =>
          seg.tab ? (
            <StripTab
              key={seg.tab.id}
              tab={seg.tab}
              active={seg.tab.id === activeTabId}
              dragging={dragId === seg.tab.id}
              register={drag.register(seg.tab.id, 'tab')}
              handlers={handlers}
              weight={fluid?.weights[seg.tab.id]}
              iconOnly={fluid?.iconOnly.has(seg.tab.id) ?? false}
            />
          ) : (
            <GroupRun
              key={seg.group.id}
              group={seg.group}
              tabIds={seg.tabIds}
              tabs={tabs}
              activeTabId={activeTabId}
              dragId={dragId}
              fluid={fluid}
              register={drag.register}
              handlers={handlers}
              renamingGroupId={layout.renamingGroupId}
            />
          ),
        )}
        <div className="mb-[4px] shrink-0">
          <SquareButton label="New tab" role="new-tab" onClick={() => browserStore.getState().openTab()}>
            <PlusGlyph />
          </SquareButton>
        </div>
      </div>
      {!IS_MAC && <WindowControls />}
      {menu && <ContextMenu x={menu.x} y={menu.y} items={menu.items} onClose={closeMenu} />}
      <DropIndicator drag={drag} axis="x" />
    </div>
  );
}
