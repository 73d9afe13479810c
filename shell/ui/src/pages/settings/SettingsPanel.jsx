// The browser's settings as twelve titled sections of rows; every control
// writes its setting at once. Shown as the page ombrix://settings and inside
// the settings drawer (without its header).
import { useEffect } from 'react';
import { motion } from 'motion/react';
import { settingsStore, useSettingsStore } from '../../state/settings-store.js';
import { uiStore, useUiStore } from '../../state/ui-store.js';
import { permissionsStore } from '../../state/permissions-store.js';
import { newsStore } from '../../state/news-store.js';
import { browserStore } from '../../state/browserStore/index.js';
import { SEARCH_ENGINE_NAMES, SEARCH_ENGINE_NOTES } from '../../lib/address.js';
import { ACCENTS } from '../../lib/theme.js';
import { SHORTCUTS } from '../../lib/shortcuts.js';
import { APP_VERSION, PRODUCT_SITE } from '../../lib/version.js';
import { PageItem, Wordmark, pageContainerVariants } from '../PageFurniture.jsx';
import Toggle from '../../components/settings/Toggle.jsx';
import Select from '../../components/settings/Select.jsx';
import { SettingsRow, SettingsSection } from '../../components/settings/SettingsRow.jsx';
import { CEILING_OPTIONS, DOH_OPTIONS, SUSPEND_OPTIONS } from '../../components/settings/options.js';
import ShieldsPanel from '../../components/settings/ShieldsPanel.jsx';
import KeywordShortcuts from '../../components/settings/KeywordShortcuts.jsx';
import EngineFallbackList from '../../components/settings/EngineFallbackList.jsx';
import UpdateButton from '../../components/settings/UpdateButton.jsx';
import { EngineFirstHosts, NewsFeedRows, SitePermissionsGrid } from './SettingsLists.jsx';

export const SECTION_TITLES = [
  'Appearance',
  'Startup',
  'Tabs and memory',
  'Search',
  'Start page',
  'News feeds',
  'Privacy',
  'Site permissions',
  'Ombrix engine',
  'Keyboard shortcuts',
  'Developer',
  'About',
];

export const CUSTOM_ENGINE_HINT = 'Add %s where the query should go, e.g. .../search?q=%s';
export const SHARE_STATS_NOTE = `Off by default. Sends only aggregate counters (tabs, trackers blocked, memory saved) and a random id to ${PRODUCT_SITE}. Never URLs, searches, or history.`;

const THEME_OPTIONS = [
  { value: 'system', label: 'System' },
  { value: 'light', label: 'Light' },
  { value: 'dark', label: 'Dark' },
];
const ENGINE_OPTIONS = Object.entries(SEARCH_ENGINE_NAMES).map(([value, label]) => ({ value, label }));

// True while the custom-engine text asks for a "%s" it does not have.
export function customEngineLacksQuery(text) {
  const t = String(text ?? '');
  return t.trim() !== '' && !t.includes('%s');
}

const update = (key, value) => settingsStore.getState().update(key, value);

// A switch row bound to one boolean setting.
function SettingSwitch({ field, label, description, last }) {
  const on = useSettingsStore((s) => !!s[field]);
  return (
    <SettingsRow label={label} description={description} last={last} role={`setting-${field}`}>
      <Toggle checked={on} onChange={(v) => update(field, v)} />
    </SettingsRow>
  );
}

// A select row bound to one numeric setting, its options carrying text values.
function NumberSelect({ field, label, description, options, last }) {
  const value = useSettingsStore((s) => s[field]);
  return (
    <SettingsRow label={label} description={description} last={last} role={`setting-${field}`}>
      <Select value={String(value)} options={options} onChange={(v) => update(field, Number(v))} />
    </SettingsRow>
  );
}

// A labelled full-width text field that writes its setting on every keystroke.
function TextBlock({ field, label, description, placeholder, rule, invalid = () => false, hint }) {
  const value = useSettingsStore((s) => s[field] ?? '');
  const bad = invalid(value);
  return (
    <div data-role={`setting-${field}`} className="px-[16px] py-[12px]" style={rule ? { borderBottom: '1px solid var(--bd2)' } : undefined}>
      <div className="text-[13px]" style={{ color: 'var(--t1)' }}>
        {label}
      </div>
      <div className="mt-[2px] text-[11px]" style={{ color: 'var(--t3)' }}>
        {description}
      </div>
      <input
        data-role="setting-field"
        data-invalid={bad ? 'true' : 'false'}
        value={value}
        onChange={(e) => update(field, e.target.value)}
        placeholder={placeholder}
        className="mt-[8px] w-full rounded-[8px] px-[10px] py-[6px] text-[12px] outline-none"
        style={{ background: 'var(--b3)', border: `1px solid ${bad ? 'var(--red)' : 'var(--bd)'}`, color: 'var(--t1)' }}
      />
      {bad && hint && (
        <div data-role="setting-hint" className="mt-[4px] text-[11px]" style={{ color: 'var(--red)' }}>
          {hint}
        </div>
      )}
    </div>
  );
}

function AppearanceSection() {
  const themeMode = useUiStore((s) => s.themeMode);
  const accent = useUiStore((s) => s.accent);
  const vertical = useUiStore((s) => s.verticalTabs);
  return (
    <SettingsSection title="Appearance">
      <SettingsRow label="Theme" description="Follows your system by default" role="setting-theme">
        <Select value={themeMode} options={THEME_OPTIONS} width={140} onChange={(v) => uiStore.getState().setThemeMode(v)} />
      </SettingsRow>
      <SettingsRow label="Accent color" role="setting-accent">
        <div className="flex gap-[8px]">
          {ACCENTS.map((a) => (
            <button
              key={a}
              type="button"
              data-role="accent-swatch"
              data-accent={a}
              aria-label={`Accent ${a}`}
              aria-pressed={a === accent}
              onClick={() => uiStore.getState().setAccent(a)}
              className={`accent-${a} rounded-full`}
              style={{
                width: 24,
                height: 24,
                background: 'var(--acc)',
                outline: a === accent ? '2px solid var(--t1)' : 'none',
                outlineOffset: 2,
              }}
            />
          ))}
        </div>
      </SettingsRow>
      <SettingsRow label="Vertical tabs" description="Show tabs in a sidebar instead of a strip" last role="setting-verticalTabs">
        <Toggle checked={vertical} onChange={(v) => uiStore.getState().setVerticalTabs(v)} />
      </SettingsRow>
    </SettingsSection>
  );
}

function SearchSection() {
  const engine = useSettingsStore((s) => s.searchEngine);
  return (
    <SettingsSection title="Search">
      <SettingsRow label="Search engine" description={SEARCH_ENGINE_NOTES[engine] ?? ''} role="setting-searchEngine">
        <Select value={engine} options={ENGINE_OPTIONS} onChange={(v) => update('searchEngine', v)} />
      </SettingsRow>
      <TextBlock
        field="customSearchUrl"
        label="Custom engine"
        description="A SearXNG instance or any search URL with %s for the query. Overrides the engine above when set."
        placeholder="https://searx.example.org/search?q=%s"
        rule
        invalid={customEngineLacksQuery}
        hint={CUSTOM_ENGINE_HINT}
      />
      <KeywordShortcuts />
    </SettingsSection>
  );
}

function PrivacySection() {
  const doh = useSettingsStore((s) => s.dohResolver);
  return (
    <SettingsSection title="Privacy">
      <SettingSwitch
        field="blockTrackers"
        label="Block trackers and ads"
        description="Filtered before the request leaves, in the engine and in system tabs"
      />
      <ShieldsPanel />
      <SettingSwitch field="httpsOnly" label="HTTPS-only" description="Upgrade insecure requests automatically" />
      <SettingSwitch
        field="fingerprintResistance"
        label="Fingerprint resistance"
        description="Randomize canvas, audio and WebGL fingerprints"
      />
      <SettingsRow
        label="Encrypted DNS resolver"
        description="DNS over HTTPS hides which sites you look up from your network. Quad9 and Mullvad publish no-logs policies."
        role="setting-dohResolver"
      >
        <Select value={doh} options={DOH_OPTIONS} width={220} onChange={(v) => update('dohResolver', v)} />
      </SettingsRow>
      <SettingSwitch field="shareStats" label="Share anonymous usage stats" description={SHARE_STATS_NOTE} last />
    </SettingsSection>
  );
}

function DeveloperSection() {
  const on = useSettingsStore((s) => !!s.developerMode);
  const openPlayground = () => {
    browserStore.getState().openTab({ url: 'ombrix://engine' });
    uiStore.getState().setSettingsOpen(false);
  };
  return (
    <SettingsSection title="Developer">
      <SettingSwitch
        field="developerMode"
        label="Developer mode"
        description="Surfaces the engine developer tools: the from-scratch engine playground (write HTML, CSS and JavaScript against the engine directly) and future dev tools. Rendering pages with the engine does not need this."
        last={!on}
      />
      {on && (
        <SettingsRow
          label="Engine playground"
          description="Live HTML + CSS + JavaScript against the engine, box-tree inspector, one-off live renders."
          last
          role="setting-playground"
        >
          <button
            type="button"
            data-role="open-playground"
            onClick={openPlayground}
            className="rounded-[8px] px-[10px] py-[4px] text-[11px]"
            style={{ background: 'var(--b3)', color: 'var(--t2)' }}
          >
            Open
          </button>
        </SettingsRow>
      )}
    </SettingsSection>
  );
}

function ShortcutsSection() {
  return (
    <SettingsSection title="Keyboard shortcuts">
      {SHORTCUTS.map(([keys, action], i) => (
        <SettingsRow key={`${keys} ${action}`} label={action} last={i === SHORTCUTS.length - 1} role="shortcut-row">
          <span className="rounded-[6px] px-[7px] py-[2px] font-mono text-[11px]" style={{ background: 'var(--b3)', color: 'var(--t2)' }}>
            {keys}
          </span>
        </SettingsRow>
      ))}
    </SettingsSection>
  );
}

function AboutSection() {
  return (
    <SettingsSection title="About">
      <div data-role="settings-about" className="flex flex-col items-center gap-[10px] px-[16px] py-[20px] text-center">
        <Wordmark size={28} tag="Browser" />
        <div data-role="settings-version" className="text-[11px]" style={{ color: 'var(--t3)' }}>
          Version {APP_VERSION}
        </div>
        <UpdateButton />
        <p className="max-w-[384px] text-[12px]" style={{ color: 'var(--t3)' }}>
          Privacy-first, offline-first. No account, no telemetry, no ad-tracking business model. Everything you see here lives on
          this device.
        </p>
      </div>
    </SettingsSection>
  );
}

export default function SettingsPanel({ showHeader = true }) {
  useEffect(() => {
    if (!permissionsStore.getState().loaded) permissionsStore.getState().load();
    if (!newsStore.getState().loaded) newsStore.getState().init();
  }, []);

  return (
    <motion.div
      data-role="settings-panel"
      className="mx-auto w-full max-w-[768px]"
      variants={pageContainerVariants}
      initial="hidden"
      animate="visible"
    >
      {showHeader && (
        <PageItem className="mb-[20px]">
          <div className="text-[11px] uppercase tracking-[0.12em]" style={{ color: 'var(--t3)' }}>
            Ombrix Browser
          </div>
          <h1 data-role="page-title" className="font-display text-[1.5rem] leading-tight" style={{ color: 'var(--t1)' }}>
            Settings
          </h1>
        </PageItem>
      )}
      <AppearanceSection />
      <SettingsSection title="Startup">
        <SettingSwitch field="restoreSession" label="Reopen previous tabs" description="Restore all windows, tabs and groups on launch" />
        <SettingSwitch field="launchAtStartup" label="Launch at login" description="Start Ombrix Browser when you sign in" />
        <SettingSwitch
          field="closeToTray"
          label="Keep running in the background"
          description="Closing the last window hides to the tray instead of quitting"
          last
        />
      </SettingsSection>
      <SettingsSection title="Tabs and memory">
        <SettingSwitch
          field="fluidTabs"
          label="Fluid tabs"
          description="The active tab expands, tabs you use often stay larger, and cold tabs shrink to icons when the strip fills"
        />
        <NumberSelect
          field="suspendThresholdMin"
          label="Suspend inactive tabs"
          description="Background tabs release their memory after this long"
          options={SUSPEND_OPTIONS}
        />
        <SettingSwitch field="suspendPinned" label="Also suspend pinned tabs" />
        <NumberSelect
          field="memoryCeilingMb"
          label="Memory ceiling"
          description="Suspend least-recently-used tabs beyond this"
          options={CEILING_OPTIONS}
          last
        />
      </SettingsSection>
      <SearchSection />
      <SettingsSection title="Start page">
        <SettingSwitch field="startShowSpeedDial" label="Show speed dial" description="Your bookmarks and most-visited sites" />
        <SettingSwitch field="startShowNews" label="Show news feed" description="Headlines from your own RSS feeds" />
        <TextBlock
          field="homepageUrl"
          label="Home button opens"
          description="Leave empty for the start page, or set any URL."
          placeholder="https://example.org"
        />
      </SettingsSection>
      <SettingsSection title="News feeds">
        <NewsFeedRows />
      </SettingsSection>
      <PrivacySection />
      <SettingsSection title="Site permissions">
        <SitePermissionsGrid />
      </SettingsSection>
      <SettingsSection title="Ombrix engine">
        <SettingSwitch
          field="readingGradeEngine"
          label="Auto-render articles with Ombrix's engine"
          description="Open reading-grade pages (articles, docs, blogs, wikis) in the from-scratch engine. A one-click escape reopens anything that looks wrong in the standard renderer."
        />
        <EngineFirstHosts />
        <EngineFallbackList />
      </SettingsSection>
      <ShortcutsSection />
      <DeveloperSection />
      <AboutSection />
    </motion.div>
  );
}
