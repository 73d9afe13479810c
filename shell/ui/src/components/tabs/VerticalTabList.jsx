// The tab sidebar that replaces the strip with vertical tabs: the same
// segments as rows, each tab indented by its chain of openers.
import { memo, useRef } from 'react';
import { browserStore, isInternalUrl } from '../../state/browserStore/index.js';
import ContextMenu from '../menus/ContextMenu.jsx';
import TabHoverCard from './TabHoverCard.jsx';
import DropIndicator from './DropIndicator.jsx';
import GroupChip from './GroupChip.jsx';
import {
  CloseTabButton,
  MuteButton,
  MutedIcon,
  PinGlyph,
  PlusGlyph,
  PRIVATE_COLOR,
  PrivateIcon,
  TabFavicon,
} from './TabGlyphs.jsx';
import { openerDepth } from './tab-tree.js';
import { tabRowProps, useTabLayout } from './use-tab-layout.js';
import { useReorderSpring } from './use-reorder-spring.js';

export const INDENT_PER_LEVEL_PX = 14;
export const GROUP_INDENT_PX = 10;

export function rowIndent(depth, inGroup) {
  return depth * INDENT_PER_LEVEL_PX + (inGroup ? GROUP_INDENT_PX : 0);
}

function rowColours(tab, active) {
  if (tab.incognito)
    return {
      background: `color-mix(in srgb, var(--b0) ${active ? 82 : 88}%, ${PRIVATE_COLOR})`,
      borderColor: active ? PRIVATE_COLOR : `${PRIVATE_COLOR}80`,
    };
  return { background: active ? 'var(--b0)' : 'transparent', borderColor: active ? 'var(--bd)' : 'transparent' };
}

function Elbow() {
  return (
    <svg data-role="opener-elbow" width="10" height="10" viewBox="0 0 10 10" fill="none" stroke="var(--t4)" strokeWidth="1.2" aria-hidden="true" className="-ml-[4px] shrink-0">
      <path d="M2 0v5.5h7" />
    </svg>
  );
}

const ListTab = memo(function ListTab({ tab, active, dragging, depth, inGroup, register, handlers }) {
  const colours = rowColours(tab, active);
  return (
    <div
      {...tabRowProps(tab, active, register, handlers)}
      data-depth={depth}
      className="tab-item flex h-[32px] shrink-0 cursor-default items-center gap-[8px] rounded-[8px] px-[10px]"
      style={{
        marginLeft: rowIndent(depth, inGroup),
        background: colours.background,
        border: `1px solid ${colours.borderColor}`,
        color: active ? 'var(--t1)' : 'var(--t2)',
        opacity: dragging ? 0.4 : 1,
      }}
    >
      {depth > 0 && <Elbow />}
      <TabFavicon favicon={tab.favicon} loading={tab.loading} internal={isInternalUrl(tab.url)} />
      {tab.incognito && <PrivateIcon />}
      {tab.audible && !tab.muted && <MuteButton onMute={() => handlers.mute(tab.id)} />}
      {tab.muted && <MutedIcon />}
      {tab.pinned && <PinGlyph />}
      <span data-role="tab-title" className="min-w-0 flex-1 truncate text-[12px]">
        {tab.title || 'Untitled'}
      </span>
      <CloseTabButton onClose={() => handlers.close(tab.id)} />
    </div>
  );
});

export default function VerticalTabList() {
  const { tabs, activeTabId, segments, drag, menu, closeMenu, renamingGroupId, handlers, hover } = useTabLayout('y');
  const dragId = drag.drag?.id ?? null;
  const list = useRef(null);
  useReorderSpring(list, dragId);
  const row = (id, inGroup) => (
    <ListTab
      key={id}
      tab={tabs[id]}
      active={id === activeTabId}
      dragging={dragId === id}
      depth={openerDepth(tabs, id)}
      inGroup={inGroup}
      register={drag.register(id, 'tab')}
      handlers={handlers}
    />
  );
  return (
    <div
      data-role="vertical-tabs"
      className="flex w-[240px] shrink-0 flex-col select-none"
      style={{ background: 'var(--b1)', borderRight: '1px solid var(--bd)' }}
    >
      <div ref={list} data-role="tab-list" className="flex min-h-0 flex-1 flex-col gap-[2px] overflow-y-auto p-[8px]">
        {segments.map((seg) =>
          seg.tab ? (
            row(seg.tab.id, false)
          ) : (
            <div
              key={seg.group.id}
              data-flip-id={seg.group.id}
              data-role="group-run"
              data-group-id={seg.group.id}
              className={`accent-${seg.group.color} flex flex-col gap-[2px] rounded-[2px]`}
              style={{ boxShadow: 'inset 2px 0 0 var(--acc)', opacity: dragId === seg.group.id ? 0.4 : 1 }}
            >
              <GroupChip
                group={seg.group}
                count={seg.tabIds.length}
                renaming={renamingGroupId === seg.group.id}
                register={drag.register(seg.group.id, 'group')}
                handlers={handlers}
                variant="list"
              />
              {!seg.group.collapsed && seg.tabIds.map((id) => row(id, true))}
            </div>
          ),
        )}
        <button
          type="button"
          data-role="new-tab"
          onClick={() => browserStore.getState().openTab()}
          className="flex h-[32px] shrink-0 items-center gap-[8px] rounded-[8px] px-[10px] text-[12px] hover:bg-[var(--b2)]"
          style={{ color: 'var(--t3)' }}
        >
          <PlusGlyph size={12} />
          New tab
        </button>
      </div>
      {menu && <ContextMenu x={menu.x} y={menu.y} items={menu.items} onClose={closeMenu} />}
      <TabHoverCard hover={hover} />
      <DropIndicator drag={drag} axis="y" />
    </div>
  );
}
