// ombrix://receipt: seal a page into a capsule with a render receipt, save it
// as an .omcap file, or open one and verify it offline. The shell does the
// work (capsule_capture, capsule_save, capsule_replay_file); this page asks
// for the files through the dialogs and shows the results.
import { useEffect, useRef, useState } from 'react';
import { invoke, isDesktopShell } from '../../lib/shell-bridge.js';
import { showToast } from '../../lib/toast.js';
import { uiStore, useUiStore } from '../../state/ui-store.js';
import { PageButton, PageCard, PageContainer, PageItem } from '../PageFurniture.jsx';
import {
  CAPSULE_FILTERS,
  capsuleFileName,
  formatByteSize,
  formatSealTime,
  pathFileName,
  settledWidth,
  typedWidth,
  verdictOf,
} from './receipt-view.js';

const errText = (e) => String(e?.message ?? e);

export async function copyWithToast(text, label) {
  try {
    await navigator.clipboard.writeText(text);
    showToast(`${label} copied`, 'success');
  } catch {
    showToast('Could not copy', 'error');
  }
}

function ReceiptIdField({ id }) {
  return (
    <div className="flex items-stretch gap-[6px]">
      <div
        data-role="receipt-id"
        title={id}
        className="min-w-0 flex-1 break-all rounded-[8px] px-[10px] py-[6px] font-mono text-[12px]"
        style={{ background: 'var(--b0)', border: '1px solid var(--bd2)', color: 'var(--t1)' }}
      >
        {id}
      </div>
      <PageButton data-role="receipt-id-copy" onClick={() => copyWithToast(id, 'Receipt id')}>
        Copy
      </PageButton>
    </div>
  );
}

function PaintedPage({ png, width, height }) {
  if (!png) return null;
  return (
    <div>
      <div className="overflow-auto rounded-[10px]" style={{ maxHeight: '70vh', border: '1px solid var(--bd)' }}>
        <img data-role="painted-page" alt="Rendered page" className="block w-full" src={`data:image/png;base64,${png}`} />
      </div>
      <div data-role="painted-caption" className="mt-[6px] text-[11px]" style={{ color: 'var(--t3)' }}>
        {width} x {height} px, painted by the Ombrix engine
      </div>
    </div>
  );
}

function Fact({ label, children, title }) {
  return (
    <div className="min-w-0">
      <div className="text-[10.5px] uppercase tracking-[0.08em]" style={{ color: 'var(--t3)' }}>
        {label}
      </div>
      <div className="truncate text-[12.5px]" style={{ color: 'var(--t1)' }} title={title}>
        {children}
      </div>
    </div>
  );
}

export function CapsuleVerdict({ replay, fileName }) {
  const v = verdictOf(replay);
  return (
    <div data-role="capsule-verdict" className="mt-[14px] flex flex-col gap-[12px]">
      <div className="flex items-center gap-[10px]">
        <span
          data-role="verdict-badge"
          className="rounded-[6px] px-[8px] py-[3px] text-[11px] font-bold tracking-[0.08em]"
          style={{ color: v.fg, background: v.bg }}
        >
          {v.badge}
        </span>
        <span data-role="verdict-file" className="truncate font-mono text-[12px]" style={{ color: 'var(--t2)' }}>
          {fileName}
        </span>
      </div>
      <p data-role="verdict-sentence" className="text-[13px]" style={{ color: 'var(--t2)' }}>
        {v.sentence}
      </p>
      <div className="grid grid-cols-1 gap-[12px] sm:grid-cols-2 lg:grid-cols-4">
        <Fact label="Page" title={replay.entryUrl}>
          {replay.entryUrl}
        </Fact>
        <Fact label="Pixel fingerprint">
          <span data-role="verdict-fingerprint" style={{ color: replay.verified ? 'var(--green)' : 'var(--red)' }}>
            {replay.verified ? 'matches capture' : 'differs from capture'}
          </span>
        </Fact>
        <Fact label="Sealed (claimed, locked in)">
          <span data-role="verdict-time">{formatSealTime(replay.sealedAt)}</span>
        </Fact>
        <Fact label="Seal chain position">
          <span data-role="verdict-seq">#{replay.seq} on the sealing device</span>
        </Fact>
      </div>
      {replay.receiptId && (
        <div>
          <div className="mb-[4px] text-[11px]" style={{ color: 'var(--t3)' }}>
            Sealed receipt id
          </div>
          <ReceiptIdField id={replay.receiptId} />
        </div>
      )}
      <PaintedPage png={replay.pngBase64} width={replay.width} height={replay.height} />
    </div>
  );
}

function ReceiptInfoCard({ title, children }) {
  return (
    <PageCard className="p-[16px]">
      <div className="mb-[6px] text-[11px] font-semibold uppercase tracking-[0.1em]" style={{ color: 'var(--t2)' }}>
        {title}
      </div>
      <div className="text-[12.5px] leading-relaxed" style={{ color: 'var(--t3)' }}>
        {children}
      </div>
    </PageCard>
  );
}

const TRUST = [
  ['Deterministic.', ' Ombrix paints the same bytes to the same pixels every time, so the receipt re-derives identically on any machine.'],
  ['Tamper-evident.', ' Change a single served byte, even if the picture looks identical, and the sealed id no longer matches. A screenshot cannot show that.'],
  ['Offline and private.', ' Verifying needs no network and no server. Nothing about the capsule leaves your device.'],
  ['Anyone can check.', ' Publish the id and share the .omcap; a stranger’s copy of Ombrix re-derives the same id, or shows the seal is broken.'],
  ['Order is provable.', ' Every seal locks in the id of the previous seal made on this device, forming a chain. A capsule cannot be quietly backdated before one you already shared, because rewriting history breaks every later seal.'],
];

const LIMITS = [
  'It proves what was rendered from the saved bytes, not that those bytes truly came from the site named in the URL. Anyone can seal a page they authored themselves.',
  'The seal time comes from the sealing device’s clock: locked in and unchangeable after sealing, but self-reported. Publishing the id somewhere dated pins it externally.',
  'A capsule cannot be altered under its id, but anyone can make a different capsule with a different valid id. Verification answers one question: does this file still match the id you were given?',
];

function SideColumn() {
  return (
    <div className="flex w-full shrink-0 flex-col gap-[12px] lg:w-[320px]">
      <ReceiptInfoCard title="What it is">
        A Render Receipt is a SHA-256 fingerprint that binds three things together: the page URL, the exact bytes the site
        served, and the exact pixels Ombrix’s engine painted from them. The page and all its resources are saved with it as
        one Web Capsule file (.omcap).
      </ReceiptInfoCard>
      <ReceiptInfoCard title="Why you can trust it">
        <ul className="flex flex-col gap-[6px]">
          {TRUST.map(([lead, rest]) => (
            <li key={lead} className="flex gap-[8px]">
              <span className="mt-[7px] h-[5px] w-[5px] shrink-0 rounded-full" style={{ background: 'var(--acc)' }} />
              <span>
                <b style={{ color: 'var(--t1)' }}>{lead}</b>
                {rest}
              </span>
            </li>
          ))}
        </ul>
      </ReceiptInfoCard>
      <ReceiptInfoCard title="Honest limits">
        <ul className="flex list-disc flex-col gap-[6px] pl-[16px]">
          {LIMITS.map((l) => (
            <li key={l}>{l}</li>
          ))}
        </ul>
      </ReceiptInfoCard>
      <ReceiptInfoCard title="Why only Ombrix">
        Engines that rasterise on the GPU give driver-dependent, non-deterministic output, so what a page showed cannot be
        reproduced; and a verifiable record of what was shown runs against an advertising business. Ombrix’s deterministic
        engine is what makes a receipt possible.
      </ReceiptInfoCard>
      <ReceiptInfoCard title="Good for">
        Evidence and journalism, archiving a page as proof before it changes, settling “the site said X” disputes, and
        reproducible bug reports.
      </ReceiptInfoCard>
    </div>
  );
}

export default function ReceiptPage() {
  const desktop = isDesktopShell();
  const seed = useUiStore((s) => s.receiptSeedUrl);
  const [mode, setMode] = useState('capture');
  const [url, setUrl] = useState('');
  const [width, setWidth] = useState(1024);
  const [sealing, setSealing] = useState(false);
  const [sealError, setSealError] = useState(null);
  const [sealed, setSealed] = useState(null);
  const [saved, setSaved] = useState(false);
  const [replaying, setReplaying] = useState(false);
  const [verifyError, setVerifyError] = useState(null);
  const [replay, setReplay] = useState(null);
  const [fileName, setFileName] = useState('');
  const urlField = useRef(null);

  useEffect(() => {
    if (!seed) return;
    setUrl(seed);
    setMode('capture');
    uiStore.getState().setReceiptSeed(null);
  }, [seed]);

  useEffect(() => {
    if (mode === 'capture' && !sealed) urlField.current?.focus();
  }, [mode, sealed]);

  const seal = async () => {
    const target = url.trim();
    if (!target || sealing) return;
    setSealing(true);
    setSealError(null);
    setSealed(null);
    setSaved(false);
    try {
      setSealed(await invoke('capsule_capture', { url: target, width }));
    } catch (e) {
      setSealError(errText(e));
    } finally {
      setSealing(false);
    }
  };

  const save = async () => {
    try {
      const path = await invoke('plugin:dialog|save', {
        options: { defaultPath: capsuleFileName(sealed.entryUrl), filters: CAPSULE_FILTERS },
      });
      if (!path) return;
      await invoke('capsule_save', { path, capsuleB64: sealed.capsuleB64 });
      setSaved(true);
      showToast('Capsule saved', 'success');
    } catch (e) {
      showToast(`Save failed: ${errText(e)}`, 'error');
    }
  };

  const verify = async () => {
    setReplaying(true);
    setVerifyError(null);
    setReplay(null);
    try {
      let path = await invoke('plugin:dialog|open', { options: { multiple: false, filters: CAPSULE_FILTERS } });
      if (Array.isArray(path)) path = path[0];
      if (!path) return;
      setFileName(pathFileName(path));
      setReplay(await invoke('capsule_replay_file', { path }));
    } catch (e) {
      setVerifyError(errText(e));
    } finally {
      setReplaying(false);
    }
  };

  const modeButton = (m, label) => (
    <button
      type="button"
      data-role={`receipt-mode-${m}`}
      aria-pressed={mode === m}
      onClick={() => setMode(m)}
      className="rounded-[8px] px-[14px] py-[6px] text-[12.5px] font-medium"
      style={mode === m ? { background: 'var(--b0)', color: 'var(--t1)', boxShadow: '0 1px 2px rgba(0,0,0,0.08)' } : { color: 'var(--t3)' }}
    >
      {label}
    </button>
  );

  return (
    <div className="h-full overflow-y-auto" style={{ background: 'var(--b0)' }}>
      <PageContainer role="receipt-page" className="mx-auto flex max-w-[1536px] flex-col gap-[20px] px-[32px] py-[28px] lg:flex-row">
        <div className="flex min-w-0 flex-1 flex-col gap-[14px]">
          <PageItem>
            <div className="text-[11px] uppercase tracking-[0.12em]" style={{ color: 'var(--t3)' }}>
              Ombrix Browser
            </div>
            <h1 data-role="page-title" className="font-display text-[1.5rem] leading-tight" style={{ color: 'var(--t1)' }}>
              Render Receipt
            </h1>
            <p className="mt-[6px] max-w-[760px] text-[13px]" style={{ color: 'var(--t2)' }}>
              Seal a page into a Web Capsule and get a receipt: a fingerprint that binds the exact bytes a site served to the
              exact pixels they painted. Because Ombrix’s engine renders the same bytes to the same pixels every time, anyone
              can re-open the capsule offline and check the receipt still holds. A page becomes proof, not just a screenshot.
            </p>
          </PageItem>
          {!desktop && (
            <PageItem data-role="receipt-preview-notice" className="text-[12.5px]" style={{ color: 'var(--amber)' }}>
              Render Receipts run in the Ombrix app, not the dev preview.
            </PageItem>
          )}
          <PageItem className="flex w-fit gap-[4px] rounded-[10px] p-[3px]" style={{ background: 'var(--b3)' }}>
            {modeButton('capture', 'Seal a page')}
            {modeButton('verify', 'Verify a capsule')}
          </PageItem>
          {mode === 'capture' ? (
            <PageCard data-role="receipt-capture" className="p-[18px]">
              <div className="flex flex-wrap items-center gap-[8px]">
                <input
                  ref={urlField}
                  data-role="receipt-url"
                  spellCheck={false}
                  placeholder="https://example.com/article"
                  value={url}
                  onChange={(e) => setUrl(e.target.value)}
                  onKeyDown={(e) => {
                    if (e.key === 'Enter' && !sealing) seal();
                  }}
                  className="min-w-[240px] flex-1 rounded-[8px] px-[10px] py-[7px] text-[13px] outline-none"
                  style={{ background: 'var(--b0)', border: '1px solid var(--bd2)', color: 'var(--t1)' }}
                />
                <span className="text-[12px]" style={{ color: 'var(--t3)' }}>
                  width
                </span>
                <input
                  data-role="receipt-width"
                  aria-label="Capture width in pixels"
                  inputMode="numeric"
                  value={width === 0 ? '' : String(width)}
                  onChange={(e) => setWidth(typedWidth(e.target.value))}
                  onBlur={() => setWidth((w) => settledWidth(w))}
                  className="w-[70px] rounded-[8px] px-[8px] py-[7px] text-[13px] outline-none"
                  style={{ background: 'var(--b0)', border: '1px solid var(--bd2)', color: 'var(--t1)' }}
                />
                <span className="text-[12px]" style={{ color: 'var(--t3)' }}>
                  px
                </span>
                <PageButton tone="accent" data-role="receipt-seal" disabled={sealing || !url.trim() || !desktop} onClick={seal}>
                  {sealing ? 'Sealing...' : 'Seal this page'}
                </PageButton>
              </div>
              {sealError && (
                <div data-role="receipt-seal-error" className="mt-[10px] rounded-[8px] px-[10px] py-[6px] text-[12.5px]" style={{ color: 'var(--red)', background: 'var(--red-light)' }}>
                  {sealError}
                </div>
              )}
              {sealed && (
                <div data-role="receipt-sealed" className="mt-[16px] grid grid-cols-1 gap-[18px] xl:grid-cols-2">
                  <div className="flex min-w-0 flex-col gap-[10px]">
                    <div data-role="receipt-sealed-line" className="text-[13px] font-medium" style={{ color: 'var(--green)' }}>
                      ✓ Sealed {sealed.resourceCount} resources, {formatByteSize(sealed.byteLen)}
                    </div>
                    <div className="text-[12.5px]" style={{ color: 'var(--t2)' }}>
                      <span data-role="receipt-sealed-when">
                        Sealed {formatSealTime(sealed.sealedAt)} · seal #{sealed.seq} on this device.
                      </span>{' '}
                      <span style={{ color: 'var(--t4)' }}>
                        The time is from this device’s clock, locked into the seal but self-reported. The seal number is this
                        capsule’s provable position among all seals made here.
                      </span>
                    </div>
                    <div>
                      <div className="mb-[4px] text-[11px]" style={{ color: 'var(--t3)' }}>
                        Receipt id
                      </div>
                      <ReceiptIdField id={sealed.receiptId} />
                    </div>
                    <div className="flex gap-[8px]">
                      <button
                        type="button"
                        data-role="receipt-save"
                        onClick={save}
                        className="rounded-[8px] px-[12px] py-[6px] text-[12px] font-medium"
                        style={saved ? { background: 'var(--b3)', color: 'var(--t2)' } : { background: 'var(--acc)', color: '#fff' }}
                      >
                        {saved ? 'Saved' : 'Save capsule (.omcap)'}
                      </button>
                      <PageButton data-role="receipt-copy" onClick={() => copyWithToast(sealed.receiptText, 'Receipt')}>
                        Copy full receipt
                      </PageButton>
                    </div>
                    <p className="text-[12px]" style={{ color: 'var(--t3)' }}>
                      Publish the receipt id anywhere. Give someone the .omcap file and they can open it in the Verify tab,
                      fully offline, and their own copy of Ombrix will re-derive the same id if nothing was altered.
                    </p>
                  </div>
                  <div className="min-w-0">
                    <div className="mb-[6px] text-[11px]" style={{ color: 'var(--t3)' }}>
                      Painted page
                    </div>
                    <PaintedPage png={sealed.pngBase64} width={sealed.width} height={sealed.height} />
                  </div>
                </div>
              )}
            </PageCard>
          ) : (
            <PageCard data-role="receipt-verify" className="p-[18px]">
              <PageButton tone="accent" data-role="receipt-open" disabled={replaying || !desktop} onClick={verify}>
                {replaying ? 'Replaying...' : 'Open a capsule to verify'}
              </PageButton>
              {verifyError && (
                <div data-role="receipt-verify-error" className="mt-[10px] rounded-[8px] px-[10px] py-[6px] text-[12.5px]" style={{ color: 'var(--red)', background: 'var(--red-light)' }}>
                  {verifyError}
                </div>
              )}
              {replay && <CapsuleVerdict replay={replay} fileName={fileName} />}
            </PageCard>
          )}
        </div>
        <SideColumn />
      </PageContainer>
    </div>
  );
}
