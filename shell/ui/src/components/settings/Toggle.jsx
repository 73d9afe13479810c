// The on/off switch of the settings: 40 by 23 px with a 17 px knob that
// slides right when on. Named by `label`, or else by the enclosing row.
import { useRowIds } from './SettingsRow.jsx';

export default function Toggle({ checked, onChange, label }) {
  const row = useRowIds();
  const named = label
    ? { 'aria-label': label }
    : { 'aria-labelledby': row?.labelId, 'aria-describedby': row?.descriptionId ?? undefined };
  return (
    <button
      type="button"
      role="switch"
      aria-checked={!!checked}
      data-role="toggle"
      {...named}
      onClick={() => onChange(!checked)}
      className="relative block shrink-0 rounded-full"
      style={{
        width: 40,
        height: 23,
        border: '1px solid var(--bd)',
        background: checked ? 'var(--acc)' : 'var(--b4)',
        transition: 'background-color 0.2s ease',
      }}
    >
      <span
        className="absolute block rounded-full"
        style={{
          top: 2,
          left: 2,
          width: 17,
          height: 17,
          background: '#fff',
          boxShadow: '0 1px 3px rgba(0, 0, 0, 0.25)',
          transform: checked ? 'translateX(17px)' : 'translateX(0)',
          transition: 'transform 0.2s cubic-bezier(0.2, 0, 0, 1)',
        }}
      />
    </button>
  );
}
