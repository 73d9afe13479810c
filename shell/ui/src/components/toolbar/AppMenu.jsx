// The application menu under the toolbar's menu button: every internal page,
// the engine's page actions, About and Settings, and the colour theme.
import { useMemo } from 'react';
import ContextMenu from '../menus/ContextMenu.jsx';
import { uiStore, useUiStore } from '../../state/ui-store.js';
import { appMenuItems } from './app-menu-items.js';

const THEME_CHOICES = [
  ['light', 'Light'],
  ['dark', 'Dark'],
  ['system', 'System'],
];

// The theme row: three choices side by side, the current one marked.
function ThemeChoices({ onClose }) {
  const mode = useUiStore((s) => s.themeMode);
  return (
    <div className="flex items-center gap-[4px] px-[8px]" role="group" aria-label="Theme">
      <span className="mr-auto text-[11px] uppercase tracking-wider" style={{ color: 'var(--t3)' }}>
        Theme
      </span>
      {THEME_CHOICES.map(([value, label]) => (
        <button
          key={value}
          type="button"
          role="menuitemradio"
          aria-checked={mode === value}
          data-theme-choice={value}
          className="rounded-[7px] px-[8px] py-[3px] text-[12px]"
          style={{
            color: mode === value ? 'var(--acc)' : 'var(--t1)',
            background: mode === value ? 'var(--acc-light)' : 'transparent',
          }}
          onClick={() => {
            uiStore.getState().setThemeMode(value);
            onClose();
          }}
        >
          {label}
        </button>
      ))}
    </div>
  );
}

export default function AppMenu({ x, y, onClose }) {
  // The entries are taken when the menu opens, from the stores as they are then.
  const items = useMemo(
    () => [...appMenuItems(), { label: 'Theme', separatorAbove: true, custom: <ThemeChoices onClose={onClose} /> }],
    [onClose],
  );
  return <ContextMenu x={x} y={y} items={items} onClose={onClose} />;
}
