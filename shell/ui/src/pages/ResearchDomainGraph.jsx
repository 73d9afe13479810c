// The research page's graph view: one circle per domain visited (the most
// visited at the centre), linked in the order the user moved between them.
import { GRAPH_HEIGHT, GRAPH_WIDTH, domainGraph, graphLabel } from '../lib/research-view.js';

export default function ResearchDomainGraph({ pages, color, onOpen }) {
  const { nodes, edges } = domainGraph(pages);
  if (nodes.length === 0)
    return (
      <div data-role="graph-empty" className="rounded-[14px] p-[20px] text-[13px]" style={{ background: 'var(--b1)', border: '1px solid var(--bd)', color: 'var(--t3)' }}>
        The graph fills in as you capture pages. Domains you visit become nodes, linked in the order you moved between them.
      </div>
    );
  const at = new Map(nodes.map((n) => [n.domain, n]));
  return (
    <div className="rounded-[14px] p-[8px]" style={{ background: 'var(--b1)', border: '1px solid var(--bd)' }}>
      <svg data-role="domain-graph" viewBox={`0 0 ${GRAPH_WIDTH} ${GRAPH_HEIGHT}`} width="100%" className="block">
        {edges.map((e) => {
          const a = at.get(e.from);
          const b = at.get(e.to);
          return (
            <line
              key={`${e.from}\u0000${e.to}`}
              data-role="graph-edge"
              data-from={e.from}
              data-to={e.to}
              x1={a.x}
              y1={a.y}
              x2={b.x}
              y2={b.y}
              stroke="var(--bd)"
              strokeWidth="1.5"
            />
          );
        })}
        {nodes.map((n) => (
          <g key={n.domain} data-role="graph-node" data-domain={n.domain} className="cursor-pointer" onClick={() => onOpen(n.url)}>
            <title>{`${n.domain}: ${n.count}`}</title>
            <circle cx={n.x} cy={n.y} r={n.r} fill={color} fillOpacity="0.85" />
            <text
              x={n.x}
              y={n.y + n.r + 13}
              textAnchor="middle"
              dominantBaseline="hanging"
              className="font-mono"
              fontSize="11"
              fill="var(--t2)"
            >
              {graphLabel(n.domain)}
            </text>
          </g>
        ))}
      </svg>
    </div>
  );
}
