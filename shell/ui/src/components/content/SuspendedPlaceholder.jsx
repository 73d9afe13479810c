// What a suspended tab shows in place of its web view: a card that wakes it.
import { browserStore } from '../../state/browserStore/index.js';
import { PowerIcon } from '../toolbar/ToolbarIcons.jsx';

export default function SuspendedPlaceholder({ tabId }) {
  return (
    <div className="flex h-full items-center justify-center">
      <button
        type="button"
        data-role="suspended-placeholder"
        className="flex flex-col items-center gap-[8px] rounded-[14px] px-[28px] py-[22px] hover:bg-[var(--b2)]"
        style={{ background: 'var(--b1)', border: '1px solid var(--bd)', cursor: 'pointer' }}
        onClick={() => browserStore.getState().ensureWebview(tabId)}
      >
        <span style={{ color: 'var(--t3)' }}>
          <PowerIcon size={24} />
        </span>
        <span className="text-[13px]" style={{ color: 'var(--t1)' }}>
          This tab is suspended to save memory
        </span>
        <span className="text-[11.5px]" style={{ color: 'var(--t3)' }}>
          Click to wake it up
        </span>
      </button>
    </div>
  );
}
