// The editor of the "@keyword" site searches: the built-in ones as chips, the
// user's own with a remove button, and a row that adds one.
import { useState } from 'react';
import { SITE_SEARCHES } from '../../lib/address.js';
import { settingsStore, useSettingsStore } from '../../state/settings-store.js';
import { keywordFromInput, sortedKeywords, withKeyword, withoutKeyword } from './keywords.js';

export const KEYWORDS_INTRO =
  'Type @keyword then your query to search a specific site, resolved on this device. Unknown !bangs go through DuckDuckGo, so all 13,000+ bangs work too. Address bar suggestions come only from your own tabs, bookmarks and history; nothing you type is sent anywhere until you press Enter.';

const fieldStyle = { background: 'var(--b3)', border: '1px solid var(--bd)', color: 'var(--t1)' };

export default function KeywordShortcuts() {
  const keywords = useSettingsStore((s) => s.searchKeywords);
  const [keywordText, setKeywordText] = useState('');
  const [templateText, setTemplateText] = useState('');

  const save = (map) => settingsStore.getState().update('searchKeywords', map);
  const add = () => {
    const entry = keywordFromInput(keywordText, templateText);
    if (!entry) return;
    save(withKeyword(settingsStore.getState().searchKeywords, entry.keyword, entry.template));
    setKeywordText('');
    setTemplateText('');
  };

  return (
    <div data-role="keyword-shortcuts" className="px-[16px] py-[12px]" style={{ borderBottom: '1px solid var(--bd2)' }}>
      <div className="text-[13px]" style={{ color: 'var(--t1)' }}>
        Keyword shortcuts
      </div>
      <p className="mt-[2px] text-[11px] leading-relaxed" style={{ color: 'var(--t3)' }}>
        {KEYWORDS_INTRO}
      </p>
      <div className="mt-[8px] flex flex-wrap gap-[6px]">
        {Object.entries(SITE_SEARCHES).map(([k, site]) => (
          <span
            key={k}
            data-role="builtin-keyword"
            title={site.name}
            className="rounded-[6px] px-[7px] py-[2px] font-mono text-[11px]"
            style={{ background: 'var(--b3)', color: 'var(--t2)' }}
          >
            @{k}
          </span>
        ))}
      </div>
      {sortedKeywords(keywords).map(([k, template]) => (
        <div key={k} data-role="user-keyword" className="mt-[8px] flex items-center gap-[10px] text-[12px]">
          <span data-role="user-keyword-name" className="font-mono" style={{ color: 'var(--acc)' }}>
            @{k}
          </span>
          <span data-role="user-keyword-template" className="min-w-0 flex-1 truncate font-mono" style={{ color: 'var(--t3)' }}>
            {template}
          </span>
          <button
            type="button"
            data-role="remove-keyword"
            onClick={() => save(withoutKeyword(settingsStore.getState().searchKeywords, k))}
            className="rounded-[6px] px-[8px] py-[2px] text-[11px]"
            style={{ background: 'var(--b3)', color: 'var(--t3)' }}
          >
            Remove
          </button>
        </div>
      ))}
      <div className="mt-[10px] flex items-center gap-[6px]">
        <span className="font-mono text-[12px]" style={{ color: 'var(--t3)' }}>
          @
        </span>
        <input
          data-role="keyword-field"
          value={keywordText}
          onChange={(e) => setKeywordText(e.target.value)}
          placeholder="keyword"
          className="rounded-[8px] px-[8px] py-[5px] text-[12px] outline-none"
          style={{ ...fieldStyle, width: 110 }}
        />
        <input
          data-role="keyword-template-field"
          value={templateText}
          onChange={(e) => setTemplateText(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') add();
          }}
          placeholder="https://example.org/search?q=%s"
          className="min-w-0 flex-1 rounded-[8px] px-[8px] py-[5px] text-[12px] outline-none"
          style={fieldStyle}
        />
        <button
          type="button"
          data-role="add-keyword"
          onClick={add}
          className="rounded-[8px] px-[12px] py-[5px] text-[12px] font-medium"
          style={{ background: 'var(--acc)', color: '#fff' }}
        >
          Add
        </button>
      </div>
    </div>
  );
}
