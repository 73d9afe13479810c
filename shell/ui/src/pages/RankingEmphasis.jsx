// The full-text search's ranking controls and the parts of a hit: the preset
// chips and one slider per dimension, the bar of a hit's four dimensions, and
// the snippet with its matched words marked.
import {
  RANKING_DIMENSIONS,
  RANKING_PRESETS,
  presetPressed,
  rankingSegments,
  snippetRuns,
  whyLabel,
  withSliderWeight,
} from '../lib/history-view.js';

export function RankingEmphasis({ weights, onChange }) {
  return (
    <div role="group" aria-label="Ranking emphasis" data-role="ranking-emphasis" className="flex flex-col gap-[10px]">
      <div className="flex flex-wrap gap-[6px]">
        {RANKING_PRESETS.map((p) => {
          const pressed = presetPressed(weights, p);
          return (
            <button
              key={p.id}
              type="button"
              data-role="ranking-preset"
              aria-pressed={pressed}
              className="rounded-full px-[10px] py-[4px] text-[12px]"
              style={{ background: pressed ? 'var(--acc)' : 'var(--b3)', color: pressed ? '#fff' : 'var(--t2)' }}
              onClick={() => onChange({ ...p.weights })}
            >
              {p.label}
            </button>
          );
        })}
      </div>
      <div className="grid gap-x-[16px] gap-y-[6px]" style={{ gridTemplateColumns: 'repeat(auto-fit, minmax(150px, 1fr))' }}>
        {RANKING_DIMENSIONS.map((d) => (
          <label key={d.key} className="flex items-center gap-[8px] text-[11px]" style={{ color: 'var(--t3)' }}>
            <span className="w-[58px] shrink-0" title={d.hint}>
              {d.label}
            </span>
            <input
              type="range"
              min="0"
              max="100"
              step="1"
              data-role="ranking-slider"
              data-key={d.key}
              aria-label={`${d.label}: ${d.hint}`}
              className="min-w-0 flex-1"
              style={{ accentColor: 'var(--acc)' }}
              value={Math.round((Number(weights?.[d.key]) || 0) * 100)}
              onChange={(e) => onChange(withSliderWeight(weights, d.key, e.target.value))}
            />
          </label>
        ))}
      </div>
    </div>
  );
}

export function RankingBar({ dims, why }) {
  return (
    <div className="flex items-center gap-[6px]" title={`Ranked mostly on ${why}`} data-role="ranking-bar">
      <div className="flex h-[4px] w-[84px] overflow-hidden rounded-full" style={{ background: 'var(--b4)' }}>
        {rankingSegments(dims).map((s) => (
          <div
            key={s.key}
            data-role="ranking-segment"
            style={{
              width: `${s.share * 100}%`,
              background: s.key === why ? 'var(--acc)' : 'color-mix(in srgb, var(--acc) 30%, var(--b4))',
            }}
          />
        ))}
      </div>
      <span className="font-mono text-[10px]" style={{ color: 'var(--t4)' }}>
        {whyLabel(why)}
      </span>
    </div>
  );
}

export function MarkedSnippet({ text }) {
  return (
    <span className="text-[12px]" style={{ color: 'var(--t2)' }} data-role="snippet">
      {snippetRuns(text).map((r, i) =>
        r.mark ? (
          <mark key={i} className="rounded-[3px] px-[2px]" style={{ color: 'var(--acc)', background: 'var(--acc-light)' }}>
            {r.text}
          </mark>
        ) : (
          <span key={i}>{r.text}</span>
        ),
      )}
    </span>
  );
}
