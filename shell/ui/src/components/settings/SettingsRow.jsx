// A settings row (label and description at the left, the control at the
// right) and a titled section of rows. The row hands its label's and
// description's element ids to the control inside it, so that a switch
// without a label of its own is named and described by the row.
import { createContext, useContext, useId } from 'react';
import { PageItem } from '../../pages/PageFurniture.jsx';

const RowIds = createContext(null);

// {labelId, descriptionId or null} of the enclosing row; null outside one.
export function useRowIds() {
  return useContext(RowIds);
}

export function SettingsRow({ label, description, children, last = false, role }) {
  const id = useId();
  const ids = { labelId: `${id}-label`, descriptionId: description ? `${id}-description` : null };
  return (
    <div
      data-role={role ?? 'settings-row'}
      className="flex items-center justify-between gap-[16px] px-[16px] py-[12px]"
      style={last ? undefined : { borderBottom: '1px solid var(--bd2)' }}
    >
      <div className="min-w-0">
        <div id={ids.labelId} data-role="row-label" className="text-[13px]" style={{ color: 'var(--t1)' }}>
          {label}
        </div>
        {description && (
          <div
            id={ids.descriptionId}
            data-role="row-description"
            className="mt-[2px] text-[11px]"
            style={{ color: 'var(--t3)' }}
          >
            {description}
          </div>
        )}
      </div>
      <div className="shrink-0">
        <RowIds.Provider value={ids}>{children}</RowIds.Provider>
      </div>
    </div>
  );
}

export function SettingsSection({ title, children }) {
  return (
    <PageItem className="mb-[24px]" data-role="settings-section" data-title={title}>
      <h2 className="mb-[8px] text-[12px] font-medium" style={{ color: 'var(--t2)' }}>
        {title}
      </h2>
      <div className="rounded-[14px]" style={{ background: 'var(--b1)', border: '1px solid var(--bd)' }}>
        {children}
      </div>
    </PageItem>
  );
}
