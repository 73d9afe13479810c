// The reader's typographic rule: the column is as wide as a target number of
// characters of the chosen face (within 320-980 px and the window), and the
// line height grows with the characters a line actually holds.
import { readLocal, writeLocal } from '../../lib/local-store.js';

export const READER_MIN_FONT = 14;
export const READER_MAX_FONT = 24;
export const READER_DEFAULT_FONT = 17;
export const READER_FONT_KEY = 'ombrix-reader-font';
export const READER_WIDE_KEY = 'ombrix-reader-wide';
export const READER_FAMILY = 'Georgia, "Times New Roman", serif';
export const NARROW_CHARS = 66;
export const WIDE_CHARS = 82;
export const MIN_COLUMN = 320;
export const MAX_COLUMN = 980;
export const SIDE_ROOM = 64;
const SAMPLE = 'the quick brown fox jumps over a lazy dog and then reads several long articles in a row';

// Half the first px size in the font text (16 px when it names none).
export function fallbackCharWidth(font) {
  const m = /(\d+(?:\.\d+)?)px/.exec(String(font));
  return (m ? Number(m[1]) : 16) * 0.5;
}

let canvas = null;

export function measureCharWidth(font) {
  try {
    canvas ??= document.createElement('canvas');
    const ctx = canvas.getContext('2d');
    if (!ctx) return fallbackCharWidth(font);
    ctx.font = font;
    const w = ctx.measureText(SAMPLE).width / SAMPLE.length;
    return Number.isFinite(w) && w > 0 ? w : fallbackCharWidth(font);
  } catch {
    return fallbackCharWidth(font);
  }
}

const fontText = (size, family) => `${size}px ${family}`;

export function readerLineWidth(size, family, target, available, measure = measureCharWidth) {
  const u = measure(fontText(size, family)) * target;
  return Math.round(Math.min(Math.max(u, MIN_COLUMN), MAX_COLUMN, Math.max(available, MIN_COLUMN)));
}

export function charsPerLine(width, size, family, measure = measureCharWidth) {
  const w = measure(fontText(size, family));
  return w > 0 ? Math.round(width / w) : 0;
}

export function readerLineHeight(n) {
  const s = Math.min(1, Math.max(0, (n - 55) / 40));
  return Math.round((1.45 + s * 0.3) * 100) / 100;
}

export function storedReaderFont() {
  const text = readLocal(READER_FONT_KEY);
  const n = text === null || String(text).trim() === '' ? NaN : Number(text);
  return Number.isFinite(n) && n >= READER_MIN_FONT && n <= READER_MAX_FONT ? n : READER_DEFAULT_FONT;
}

export const storedReaderWide = () => readLocal(READER_WIDE_KEY) === 'true';

export function stepReaderFont(size, delta) {
  const next = Math.min(READER_MAX_FONT, Math.max(READER_MIN_FONT, size + delta));
  writeLocal(READER_FONT_KEY, String(next));
  return next;
}

export function flipReaderWide(wide) {
  writeLocal(READER_WIDE_KEY, wide ? 'false' : 'true');
  return !wide;
}

// The column width, characters per line and line height for one render.
export function readerLayout(size, wide, windowWidth, measure = measureCharWidth) {
  const width = readerLineWidth(size, READER_FAMILY, wide ? WIDE_CHARS : NARROW_CHARS, windowWidth - SIDE_ROOM, measure);
  const chars = charsPerLine(width, size, READER_FAMILY, measure);
  return { width, chars, lineHeight: readerLineHeight(chars) };
}
