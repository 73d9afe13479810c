// The chrome's own version; the shell's configuration carries the same text.
export const APP_VERSION = '0.1.190';

// One piece of a dotted version: its leading decimal digits, 0 without any.
function versionPiece(text) {
  const m = /^\d+/.exec(text ?? '');
  return m ? Number(m[0]) : 0;
}

// True only when version text `a` is newer than `b`: pieces compared as
// numbers from the left, a missing piece counting as 0.
export function isNewerVersion(a, b) {
  const pa = String(a ?? '').split('.');
  const pb = String(b ?? '').split('.');
  const n = Math.max(pa.length, pb.length);
  for (let i = 0; i < n; i++) {
    const x = versionPiece(pa[i]);
    const y = versionPiece(pb[i]);
    if (x !== y) return x > y;
  }
  return false;
}

// The product's web address, shown in the About panel and the usage-report note.
export const PRODUCT_SITE = 'ombrix.app';

// The name of the engine built into this program; the engine's frames carry the same name.
export const ENGINE_NAME = 'Ombrix';
