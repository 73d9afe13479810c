// The chip at the head of a group run: drags the whole group, toggles it
// collapsed on click, opens the group menu on right click, and turns into a
// name field while the group is renamed.
import { memo, useEffect, useRef, useState } from 'react';
import { PinGlyph } from './TabGlyphs.jsx';

function GroupNameField({ initial, onCommit, onCancel }) {
  const [text, setText] = useState(initial);
  const input = useRef(null);
  const done = useRef(false);
  useEffect(() => {
    input.current?.focus();
    input.current?.select();
  }, []);
  const finish = (commit) => {
    if (done.current) return;
    done.current = true;
    if (commit) onCommit(text);
    else onCancel();
  };
  return (
    <input
      ref={input}
      data-role="group-name-field"
      value={text}
      spellCheck={false}
      onChange={(e) => setText(e.target.value)}
      onBlur={() => finish(true)}
      onKeyDown={(e) => {
        if (e.key === 'Enter') e.currentTarget.blur();
        else if (e.key === 'Escape') {
          e.stopPropagation();
          finish(false);
        }
      }}
      onClick={(e) => e.stopPropagation()}
      onPointerDown={(e) => e.stopPropagation()}
      className="text-[11px] font-medium"
      style={{
        width: 80,
        color: 'var(--acc)',
        border: 'none',
        background: 'transparent',
        padding: 0,
        borderRadius: 0,
        boxShadow: 'none',
        outline: 'none',
        height: 'auto',
      }}
    />
  );
}

// `variant` "strip" or "list" sets the chip's size and whether it shows a pin.
function GroupChip({ group, count, renaming, register, handlers, variant }) {
  const strip = variant === 'strip';
  return (
    <div
      ref={register}
      data-role="group-chip"
      data-group-id={group.id}
      title={group.name}
      className={
        strip
          ? 'mb-[4px] flex h-[22px] shrink-0 cursor-pointer items-center gap-[4px] rounded-[6px] px-[10px] whitespace-nowrap'
          : 'my-[2px] ml-[6px] flex h-[20px] cursor-pointer items-center self-start rounded-[6px] px-[10px] whitespace-nowrap'
      }
      style={{ background: 'var(--acc-mid)' }}
      onPointerDown={(e) => handlers.pointerDownGroup(e, group)}
      onClick={() => handlers.toggleGroup(group.id)}
      onContextMenu={(e) => handlers.groupMenu(e, group.id)}
    >
      {strip && group.pinned && <PinGlyph color="var(--acc)" label="Pinned" />}
      {renaming ? (
        <GroupNameField
          initial={group.name ?? ''}
          onCommit={(text) => handlers.commitRename(group.id, text)}
          onCancel={handlers.cancelRename}
        />
      ) : (
        <span data-role="group-label" className="text-[11px] font-medium" style={{ color: 'var(--acc)' }}>
          {group.name}
          {group.collapsed ? ` (${count})` : ''}
        </span>
      )}
    </div>
  );
}

export default memo(GroupChip);
