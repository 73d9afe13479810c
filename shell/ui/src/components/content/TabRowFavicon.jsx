// A tab's 16 px favicon in a list row, or a --b3 square without one. A
// favicon that fails to load turns invisible and keeps its place.
import { useState } from 'react';

export default function TabRowFavicon({ favicon }) {
  const [failed, setFailed] = useState(null);
  if (typeof favicon !== 'string' || favicon === '')
    return <span className="inline-block h-[16px] w-[16px] shrink-0 rounded-[4px]" style={{ background: 'var(--b3)' }} />;
  return (
    <img
      src={favicon}
      alt=""
      draggable={false}
      width={16}
      height={16}
      className="shrink-0 rounded-[3px]"
      style={{ width: 16, height: 16, visibility: failed === favicon ? 'hidden' : 'visible' }}
      onError={() => setFailed(favicon)}
    />
  );
}
