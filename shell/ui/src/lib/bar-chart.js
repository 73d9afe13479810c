// The column chart's geometry: one bar per number on a common base line,
// 18 px kept free under the bars for the labels.

export const CHART_LABEL_SPACE_PX = 18;
export const MIN_BAR_PX = 2;

const countOf = (v) => {
  const n = Number(v);
  return Number.isFinite(n) && n > 0 ? n : 0;
};

// Each bar's height in pixels: value ÷ scale × (height − 18), at least 2, where
// the scale is the largest of 1 and all the numbers.
export function barHeights(data, height = 120) {
  const values = (Array.isArray(data) ? data : []).map(countOf);
  const scale = values.reduce((m, v) => Math.max(m, v), 1);
  const room = Math.max(0, height - CHART_LABEL_SPACE_PX);
  return values.map((v) => Math.max(MIN_BAR_PX, (v / scale) * room));
}

// Whether the label under column i is drawn.
export function barLabelShown(i, labelEvery = 1) {
  const every = Number.isInteger(labelEvery) && labelEvery > 0 ? labelEvery : 1;
  return i % every === 0;
}
