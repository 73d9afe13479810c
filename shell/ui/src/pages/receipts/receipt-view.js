// The pure parts of the render receipts page: the dialogs' file filter and
// proposed name, the width field's rules, sizes, times and the verdict.
export const CAPSULE_FILTERS = [{ name: 'Ombrix Capsule', extensions: ['omcap'] }];

export function hostOf(url) {
  try {
    return new URL(url).host;
  } catch {
    return url ?? '';
  }
}

// The host (with its port) of the sealed page, every character but letters,
// digits, "." and "-" made "_", then ".omcap"; "page.omcap" without a host.
export function capsuleFileName(entryUrl) {
  const base = String(hostOf(entryUrl ?? '')).replace(/[^A-Za-z0-9.-]/g, '_');
  return base ? `${base}.omcap` : 'page.omcap';
}

// The last component of a path, after the last "/" and then the last "\".
export function pathFileName(path) {
  const afterSlash = String(path).split('/').pop();
  return afterSlash.split('\\').pop();
}

// While typing: digits only, at most 2560, 0 when empty.
export function typedWidth(text) {
  const digits = String(text).replace(/[^0-9]/g, '');
  return digits ? Math.min(2560, Number(digits)) : 0;
}

// On leaving the field: 320 to 2560, an empty field 1024.
export function settledWidth(width) {
  return width === 0 ? 1024 : Math.max(320, Math.min(2560, width));
}

export function formatByteSize(bytes) {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}

export function formatSealTime(seconds) {
  if (!seconds) return 'no time recorded';
  return new Date(seconds * 1000).toLocaleString(undefined, {
    year: 'numeric',
    month: 'short',
    day: 'numeric',
    hour: '2-digit',
    minute: '2-digit',
  });
}

export const VERDICTS = {
  verified: {
    badge: 'VERIFIED',
    fg: 'var(--green)',
    bg: 'var(--green-light)',
    sentence: 'The served bytes still paint to exactly the sealed receipt. This capsule is authentic and unaltered.',
  },
  broken: {
    badge: 'SEAL BROKEN',
    fg: 'var(--red)',
    bg: 'var(--red-light)',
    sentence:
      'The served bytes no longer paint to the sealed receipt. Something in this capsule was changed after it was sealed.',
  },
  none: {
    badge: 'NO SEAL',
    fg: 'var(--amber)',
    bg: 'var(--amber-light)',
    sentence: 'This capsule carries no Render Receipt (an older format). Only its pixel fingerprint can be checked.',
  },
};

export function verdictOf(replay) {
  if (replay?.receiptOk === true) return VERDICTS.verified;
  if (replay?.receiptOk === false) return VERDICTS.broken;
  return VERDICTS.none;
}
