// A 30 px icon button of the toolbar: its label is its accessible name and
// tooltip; disabled, it is drawn faint and takes no input.
export default function ToolbarButton({ label, role, disabled = false, onClick, children }) {
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      data-role={role}
      disabled={disabled}
      onClick={onClick}
      className={`flex h-[30px] w-[30px] shrink-0 items-center justify-center rounded-[8px] ${disabled ? 'pointer-events-none' : 'hover:bg-[var(--b3)]'}`}
      style={{ color: disabled ? 'var(--t4)' : 'var(--t2)' }}
    >
      {children}
    </button>
  );
}
