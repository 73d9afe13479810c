// The settings sections built from lists: the news feeds, the per-site
// permission grid and the hosts that always open in the engine.
import { useState } from 'react';
import { useNewsStore, newsStore } from '../../state/news-store.js';
import { permissionsStore, usePermissionsStore } from '../../state/permissions-store.js';
import { settingsStore, useSettingsStore } from '../../state/settings-store.js';
import { SettingsRow } from '../../components/settings/SettingsRow.jsx';
import { PERMISSION_LABELS, PERMISSION_OPTIONS, nextPermission } from '../../components/settings/options.js';

const fieldStyle = { background: 'var(--b3)', border: '1px solid var(--bd)', color: 'var(--t1)' };

export function NewsFeedRows() {
  const feeds = useNewsStore((s) => s.feeds);
  const [text, setText] = useState('');
  const add = () => {
    const url = text.trim();
    if (url === '') return;
    newsStore.getState().addFeed(url, '');
    setText('');
  };
  return (
    <>
      <div className="px-[16px] py-[12px]" style={feeds.length > 0 ? { borderBottom: '1px solid var(--bd2)' } : undefined}>
        <div className="flex gap-[8px]">
          <input
            data-role="feed-field"
            value={text}
            onChange={(e) => setText(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === 'Enter') add();
            }}
            placeholder="Add an RSS or Atom feed URL"
            className="min-w-0 flex-1 rounded-[8px] px-[10px] py-[6px] text-[12px] outline-none"
            style={fieldStyle}
          />
          <button
            type="button"
            data-role="feed-add"
            onClick={add}
            className="rounded-[8px] px-[12px] py-[6px] text-[12px] font-medium"
            style={{ background: 'var(--acc)', color: '#fff' }}
          >
            Add
          </button>
        </div>
        <p className="mt-[6px] text-[11px]" style={{ color: 'var(--t4)' }}>
          Feeds are fetched directly from the publisher on your device. Nothing about what you read is sent anywhere.
        </p>
      </div>
      {feeds.map((f, i) => (
        <SettingsRow key={f.url} role="feed-row" label={f.name} description={f.url} last={i === feeds.length - 1}>
          <button
            type="button"
            data-role="feed-remove"
            onClick={() => newsStore.getState().removeFeed(f.url)}
            className="rounded-[8px] px-[10px] py-[4px] text-[11px]"
            style={{ background: 'var(--red-light)', color: 'var(--red)' }}
          >
            Remove
          </button>
        </SettingsRow>
      ))}
    </>
  );
}

const STATE_COLOURS = {
  grant: { color: 'var(--green)', background: 'var(--green-light)' },
  block: { color: 'var(--red)', background: 'var(--red-light)' },
  ask: { color: 'var(--t4)', background: 'var(--b3)' },
};

const stripScheme = (origin) => origin.replace(/^https?:\/\//, '');

function ResetIcon() {
  return (
    <svg width="13" height="13" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="2" aria-hidden="true">
      <path d="M3 12a9 9 0 1 0 3-6.7" strokeLinecap="round" />
      <path d="M3 4v5h5" strokeLinecap="round" strokeLinejoin="round" />
    </svg>
  );
}

export function SitePermissionsGrid() {
  // The store's map of origin → kind → state; older stores named it `sites`.
  const byOrigin = usePermissionsStore((s) => s.byOrigin ?? s.sites ?? {});
  const origins = Object.keys(byOrigin).sort();
  if (origins.length === 0)
    return (
      <p data-role="permissions-empty" className="px-[16px] py-[16px] text-center text-[12px]" style={{ color: 'var(--t4)' }}>
        No site-specific permissions set. Camera, microphone, location and notification decisions you make will appear here.
      </p>
    );
  const kinds = Object.keys(PERMISSION_LABELS);
  const cell = { borderTop: '1px solid var(--bd2)' };
  return (
    <div
      data-role="permissions-grid"
      className="grid items-center gap-x-[8px] px-[16px] py-[10px] text-[11px]"
      style={{ gridTemplateColumns: 'minmax(110px, 1fr) repeat(4, minmax(52px, auto)) 24px', color: 'var(--t3)' }}
    >
      <div className="pb-[6px]">Site</div>
      {kinds.map((k) => (
        <div key={k} className="pb-[6px]">
          {PERMISSION_LABELS[k]}
        </div>
      ))}
      <div />
      {origins.map((origin) => (
        <PermissionRow key={origin} origin={origin} states={byOrigin[origin] ?? {}} kinds={kinds} cell={cell} />
      ))}
    </div>
  );
}

function PermissionRow({ origin, states, kinds, cell }) {
  return (
    <>
      <div data-role="permission-origin" className="truncate py-[6px] font-mono" style={{ ...cell, color: 'var(--t1)' }} title={origin}>
        {stripScheme(origin)}
      </div>
      {kinds.map((k) => {
        const state = Object.hasOwn(PERMISSION_OPTIONS, states[k]) ? states[k] : 'ask';
        const next = nextPermission(state);
        return (
          <div key={k} className="py-[6px]" style={cell}>
            <button
              type="button"
              data-role="permission-state"
              data-kind={k}
              title={`${PERMISSION_LABELS[k]}: ${state}. Click to ${next}.`}
              onClick={() => permissionsStore.getState().set?.(origin, k, next)}
              className="rounded-[6px] px-[6px] py-[3px] text-[11px]"
              style={{ minWidth: 52, ...STATE_COLOURS[state] }}
            >
              {PERMISSION_OPTIONS[state]}
            </button>
          </div>
        );
      })}
      <div className="py-[6px]" style={cell}>
        <button
          type="button"
          data-role="permission-reset"
          title="Reset this site"
          aria-label={`Reset permissions for ${origin}`}
          onClick={() => permissionsStore.getState().clearOrigin?.(origin)}
          className="flex h-[20px] w-[20px] items-center justify-center rounded-full"
          style={{ color: 'var(--t4)' }}
        >
          <ResetIcon />
        </button>
      </div>
    </>
  );
}

export function EngineFirstHosts() {
  const hosts = useSettingsStore((s) => (Array.isArray(s.engineFirstHosts) ? s.engineFirstHosts : []));
  return (
    <div className="px-[16px] pt-[12px] pb-[4px]">
      <div className="mb-[6px] text-[11px] font-medium" style={{ color: 'var(--t3)' }}>
        Always-on sites
      </div>
      {hosts.length === 0 ? (
        <p data-role="engine-hosts-empty" className="pb-[8px] text-center text-[12px]" style={{ color: 'var(--t4)' }}>
          No engine-first sites yet. On any page, open the toolbar menu and choose “Always use Ombrix engine” to render that
          site with Ombrix's own engine instead of the system webview.
        </p>
      ) : (
        hosts.map((host, i) => (
          <div
            key={host}
            data-role="engine-host"
            className="flex items-center justify-between gap-[12px] py-[6px]"
            style={i === hosts.length - 1 ? undefined : { borderBottom: '1px solid var(--bd2)' }}
          >
            <span className="truncate font-mono text-[13px]" style={{ color: 'var(--t1)' }}>
              {host}
            </span>
            <button
              type="button"
              data-role="engine-host-remove"
              onClick={() =>
                settingsStore.getState().update(
                  'engineFirstHosts',
                  hosts.filter((h) => h !== host),
                )
              }
              className="shrink-0 rounded-[8px] px-[10px] py-[4px] text-[11px]"
              style={{ background: 'var(--b3)', color: 'var(--t3)' }}
            >
              Remove
            </button>
          </div>
        ))
      )}
    </div>
  );
}
