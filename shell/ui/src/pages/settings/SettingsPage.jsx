// The page ombrix://settings: the settings panel with its header in a
// scrolling frame.
import SettingsPanel from './SettingsPanel.jsx';

export default function SettingsPage() {
  return (
    <div data-role="settings-page" className="h-full overflow-y-auto p-[24px] lg:p-[32px]" style={{ background: 'var(--b0)' }}>
      <SettingsPanel />
    </div>
  );
}
