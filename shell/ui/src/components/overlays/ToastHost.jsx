import { useEffect, useState } from 'react';
import { AnimatePresence, motion, useIsPresent } from 'motion/react';
import { TOAST_MS, addToastListener } from '../../lib/toast.js';

const DOT = { error: 'var(--red)', success: 'var(--green)', info: 'var(--acc)' };

function ToastCard({ toast }) {
  // A removed toast stays drawn while it leaves; it says so for whoever looks.
  const present = useIsPresent();
  return (
    <motion.div
      data-role="toast"
      data-kind={toast.kind}
      data-leaving={present ? undefined : 'true'}
      initial={{ opacity: 0, y: 12, scale: 0.96 }}
      animate={{ opacity: 1, y: 0, scale: 1 }}
      exit={{ opacity: 0, y: 8, scale: 0.96 }}
      transition={{ duration: 0.2, ease: [0.2, 0, 0, 1] }}
      className="flex max-w-[420px] items-center gap-2 rounded-xl border px-4 py-2.5 text-[13px]"
      style={{
        background: 'var(--b2)',
        borderColor: 'var(--bd)',
        color: 'var(--t1)',
        boxShadow: '0 12px 40px rgba(0,0,0,0.2)',
      }}
    >
      <span className="h-1.5 w-1.5 shrink-0 rounded-full" style={{ background: DOT[toast.kind] ?? DOT.info }} />
      <span data-role="toast-text">{toast.text}</span>
    </motion.div>
  );
}

// The window's toasts, oldest first, each for 3.2 s at the bottom centre.
export default function ToastHost() {
  const [toasts, setToasts] = useState([]);

  useEffect(() => {
    const timers = new Set();
    const stop = addToastListener((toast) => {
      setToasts((list) => (list.some((t) => t.id === toast.id) ? list : [...list, toast]));
      const timer = setTimeout(() => {
        timers.delete(timer);
        setToasts((list) => list.filter((t) => t.id !== toast.id));
      }, TOAST_MS);
      timers.add(timer);
    });
    return () => {
      stop();
      for (const t of timers) clearTimeout(t);
    };
  }, []);

  return (
    <div
      data-role="toasts"
      className="pointer-events-none fixed inset-x-0 bottom-6 z-[9000] flex flex-col items-center gap-2"
    >
      <AnimatePresence initial={false}>
        {toasts.map((t) => (
          <ToastCard key={t.id} toast={t} />
        ))}
      </AnimatePresence>
    </div>
  );
}
