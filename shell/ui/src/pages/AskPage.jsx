// ombrix://ask: a question answered by the shell from the pages the user has
// read and the highlights they saved, with the matched terms marked and every
// source a link back to its page. Nothing leaves the device.
import { useRef, useState } from 'react';
import { motion } from 'motion/react';
import { browserStore } from '../state/browserStore/index.js';
import { isDesktopShell } from '../lib/shell-bridge.js';
import { storageCommands } from '../lib/storage.js';
import { hostOf } from '../lib/address.js';
import { ASK_EXAMPLES, EMPTY_ANSWER, markTerms, readingAnswer } from '../lib/ask-view.js';
import { Favicon, InfoPopover, pageItemVariants } from './PageFurniture.jsx';
import { HighlighterIcon } from './SavedHighlights.jsx';

const INFO_TEXT =
  'Type a question and Ombrix answers it from the pages you have actually read, quoting the most relevant lines and citing every source so you can click straight back. It searches your local reading archive only: no server, no model API, nothing sent anywhere.';

const openTab = (url) => browserStore.getState().openTab({ url });

// The line's text with the matched terms marked, as elements.
export function MarkedLine({ text, terms }) {
  return markTerms(text, terms).map((r, i) =>
    r.mark ? (
      <mark key={i} data-role="term" className="rounded-[3px] px-[2px]" style={{ color: 'var(--acc)', background: 'var(--acc-light)' }}>
        {r.text}
      </mark>
    ) : (
      <span key={i}>{r.text}</span>
    ),
  );
}

function Answer({ answer }) {
  if (answer.answer.length === 0)
    return (
      <div data-role="ask-empty" className="rounded-[14px] p-[20px] text-[13px]" style={{ background: 'var(--b1)', border: '1px solid var(--bd)', color: 'var(--t3)' }}>
        Nothing in your reading matches that yet. As you browse, pages you read are indexed on-device, and answers here will
        get richer.
      </div>
    );
  return (
    <>
      <div data-role="ask-answer" className="rounded-[14px] p-[20px]" style={{ background: 'var(--b1)', border: '1px solid var(--bd)' }}>
        <div className="mb-[10px] font-mono text-[11px] uppercase tracking-[2px]" style={{ color: 'var(--t4)' }}>
          From what you read
        </div>
        {answer.answer.map((line, i) => (
          <p key={i} data-role="answer-line" className="mb-[10px] text-[14px] leading-relaxed last:mb-0" style={{ color: 'var(--t1)' }}>
            <MarkedLine text={line.text} terms={answer.terms} />{' '}
            <button
              type="button"
              data-role="answer-link"
              title={line.url}
              className="text-[12px] hover:underline"
              style={{ color: 'var(--acc)' }}
              onClick={() => openTab(line.url)}
            >
              {`- ${line.title || hostOf(line.url)}`}
            </button>
          </p>
        ))}
      </div>
      <div data-role="ask-sources-heading" className="mb-[8px] mt-[20px] text-[12px] font-medium" style={{ color: 'var(--t3)' }}>
        {`Sources (${answer.sources.length})`}
      </div>
      <div className="flex flex-col gap-[8px]">
        {answer.sources.map((s, i) => (
          <button
            key={`${s.url}:${i}`}
            type="button"
            data-role="ask-source"
            title={s.url}
            className="flex items-start gap-[10px] rounded-[12px] p-[12px] text-left hover:bg-[var(--b2)]"
            style={{ background: 'var(--b1)', border: '1px solid var(--bd)' }}
            onClick={() => openTab(s.url)}
          >
            <span className="pt-[2px]">
              <Favicon src={s.favicon} />
            </span>
            <span className="min-w-0 flex-1">
              <span className="flex items-center gap-[6px]">
                <span data-role="source-title" className="truncate text-[13px]" style={{ color: 'var(--t1)' }}>
                  {s.title || hostOf(s.url)}
                </span>
                {s.highlight && (
                  <span
                    data-role="source-highlight"
                    title="You saved this passage as a highlight"
                    className="flex shrink-0 items-center gap-[4px] rounded-full px-[6px] py-[1px] text-[10px]"
                    style={{ color: 'var(--amber)', background: 'var(--amber-light)' }}
                  >
                    <HighlighterIcon size={10} />
                    Highlight
                  </span>
                )}
              </span>
              <span data-role="source-sub" className="block truncate text-[11px]" style={{ color: 'var(--t3)' }}>
                {s.highlight ? s.snippet : hostOf(s.url)}
              </span>
            </span>
          </button>
        ))}
      </div>
    </>
  );
}

export default function AskPage() {
  const [field, setField] = useState('');
  const [answer, setAnswer] = useState(null);
  const [busy, setBusy] = useState(false);
  const [last, setLast] = useState('');
  const latest = useRef(0);

  const ask = (given) => {
    const question = (typeof given === 'string' ? given : field).trim();
    if (question === '') return;
    setField(question);
    setLast(question);
    const n = ++latest.current;
    if (!isDesktopShell()) {
      setAnswer(EMPTY_ANSWER);
      return;
    }
    setBusy(true);
    storageCommands
      .askReading(question)
      .then(readingAnswer, () => EMPTY_ANSWER)
      .then((a) => {
        // An earlier question's answer arriving late is dropped.
        if (n !== latest.current) return;
        setAnswer(a);
        setBusy(false);
      });
  };

  return (
    <div
      data-role="ask-page"
      className="min-h-full px-[16px] pb-[32px] pt-[16px] lg:px-[24px] lg:pb-[40px] lg:pt-[24px] xl:px-[32px] xl:pb-[32px] xl:pt-[32px]"
      style={{ background: 'var(--b0)' }}
    >
      <motion.div className="mx-auto max-w-[768px]" variants={pageItemVariants} initial="hidden" animate="visible">
        <div className="font-mono text-[12px] uppercase tracking-[3px]" style={{ color: 'var(--t3)' }}>
          On-device
        </div>
        <div className="mt-[4px] flex items-center gap-[10px]">
          <h1 data-role="page-title" className="font-display text-[1.875rem] font-bold" style={{ color: 'var(--t1)' }}>
            Ask your reading
          </h1>
          <InfoPopover title="Ask your reading">{INFO_TEXT}</InfoPopover>
        </div>
        <p className="mb-[20px] mt-[4px] text-[13px]" style={{ color: 'var(--t3)' }}>
          Answers drawn only from pages you have read, with every source cited. Nothing leaves your device.
        </p>
        <div className="mb-[16px] flex gap-[8px]">
          <input
            data-role="ask-field"
            value={field}
            autoFocus
            spellCheck={false}
            placeholder="Ask a question about what you have read"
            className="h-[44px] min-w-0 flex-1 rounded-[12px] px-[14px] text-[14px] outline-none"
            style={{ background: 'var(--b2)', border: '1px solid var(--bd)', color: 'var(--t1)' }}
            onChange={(e) => setField(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === 'Enter') {
                e.preventDefault();
                ask();
              }
            }}
          />
          <button
            type="button"
            data-role="ask-button"
            className="shrink-0 rounded-[12px] px-[18px] text-[14px] font-semibold"
            style={{ background: 'var(--acc)', color: '#fff' }}
            onClick={() => ask()}
          >
            Ask
          </button>
        </div>
        {last === '' && (
          <div className="mb-[16px] flex flex-wrap gap-[8px]" data-role="ask-examples">
            {ASK_EXAMPLES.map((q) => (
              <button
                key={q}
                type="button"
                data-role="ask-example"
                className="rounded-full px-[12px] py-[5px] text-[12px]"
                style={{ background: 'var(--b3)', color: 'var(--t2)' }}
                onClick={() => ask(q)}
              >
                {q}
              </button>
            ))}
          </div>
        )}
        {busy && (
          <div data-role="ask-busy" className="text-[13px]" style={{ color: 'var(--t3)' }}>
            Reading your archive…
          </div>
        )}
        {answer && !busy && <Answer answer={answer} />}
      </motion.div>
    </div>
  );
}
