// The memory page's line of recent totals: a 100 × 40 drawing stretched to
// the full width and 40 px high; the stroke keeps its width when stretched.
import { sparklineGeometry } from '../lib/memory-view.js';

export default function Sparkline({ points, ceiling }) {
  const g = sparklineGeometry(points, ceiling);
  return (
    <svg data-role="sparkline" viewBox="0 0 100 40" preserveAspectRatio="none" width="100%" height="40" className="block" aria-hidden="true">
      {g === null ? (
        <line x1="0" y1="39" x2="100" y2="39" stroke="var(--bd)" strokeWidth="1" vectorEffect="non-scaling-stroke" />
      ) : (
        <>
          <polygon data-role="sparkline-area" points={g.area} fill="var(--acc-light)" />
          <polyline
            data-role="sparkline-line"
            points={g.line}
            fill="none"
            stroke="var(--acc)"
            strokeWidth="1.5"
            strokeLinejoin="round"
            vectorEffect="non-scaling-stroke"
          />
        </>
      )}
    </svg>
  );
}
