// The 4-second start screen of the main window: the logo tile grows in, the
// wordmark's letters rise one by one, a tagline fades in, and the whole cover
// fades out from 3.5 s. It holds one overlay count while mounted.
import { useEffect, useRef, useState } from 'react';
import { uiStore, useUiStore } from '../../state/ui-store.js';
import { logoFor } from '../../pages/PageFurniture.jsx';
import { SPLASH_FADE_AT_MS, SPLASH_MS, randomTagline } from './first-run.js';

const POP = 'cubic-bezier(0.34, 1.56, 0.64, 1)';

export const SPLASH_CSS = `
.om-splash { position: fixed; inset: 0; z-index: 999; background: var(--b0); display: flex; flex-direction: column;
  align-items: center; justify-content: center; animation: omSplashIn 0.4s ease both; transition: opacity 0.5s ease; }
.om-splash.om-leaving { opacity: 0; pointer-events: none; }
.om-splash-glow { position: absolute; width: 300px; height: 300px; border-radius: 50%; opacity: 0; filter: blur(60px);
  background: radial-gradient(circle, var(--acc-light), transparent 70%); animation: omGlow 1.2s ease 1.8s forwards; }
.om-splash-ring { position: absolute; width: 120px; height: 120px; border-radius: 22%; border: 2px solid var(--acc);
  opacity: 0; animation: omRing 1.5s ease-out 0.8s both; }
.om-splash-row { position: relative; display: flex; align-items: center; gap: 16px; }
.om-splash-tile { position: relative; overflow: hidden; width: 110px; height: 110px; border-radius: 22%; background: var(--acc);
  box-shadow: 0 20px 60px var(--acc-glow); animation: omTile 0.7s ${POP} 0.3s both; }
.om-splash-tile img { width: 100%; height: 100%; display: block; animation: omLogo 0.5s ${POP} 0.9s both; }
.om-splash-shine { position: absolute; inset: 0; transform: translateX(-120%);
  background: linear-gradient(115deg, transparent 30%, rgba(255, 255, 255, 0.25) 50%, transparent 70%);
  animation: omShine 0.7s ease 1.5s forwards; }
.om-splash-word { display: flex; font-family: "Playfair Display", Georgia, serif; font-style: italic; font-weight: 700;
  font-size: 48px; color: var(--t1); }
.om-splash-word span { display: inline-block; animation: omLetter 0.35s ease both; }
.om-splash-tagline { position: absolute; bottom: 28%; font-family: "JetBrains Mono", monospace; font-size: 12px;
  text-transform: uppercase; letter-spacing: 0.18em; color: var(--t3); animation: omTagline 0.6s ease 2.1s both; }
@keyframes omSplashIn { from { opacity: 0; } to { opacity: 1; } }
@keyframes omGlow { to { opacity: 0.6; } }
@keyframes omRing { 0% { transform: scale(0.8); opacity: 0; } 30% { opacity: 0.5; } 100% { transform: scale(2.5); opacity: 0; } }
@keyframes omTile { from { width: 0; height: 0; border-radius: 50%; } to { width: 110px; height: 110px; border-radius: 22%; } }
@keyframes omLogo { 0% { transform: scale(0) rotate(-10deg); } 70% { transform: scale(1.1) rotate(0); } 100% { transform: scale(1); } }
@keyframes omShine { from { transform: translateX(-120%); } to { transform: translateX(120%); } }
@keyframes omLetter { from { opacity: 0; transform: translateY(20px); } to { opacity: 1; transform: translateY(0); } }
@keyframes omTagline { from { opacity: 0; transform: translateY(10px); } to { opacity: 1; transform: translateY(0); } }
`;

const LETTERS = ['m', 'b', 'r', 'i', 'x'];

export default function SplashScreen({ onDone }) {
  const accent = useUiStore((s) => s.accent);
  const [tagline] = useState(() => randomTagline());
  const [leaving, setLeaving] = useState(false);
  const done = useRef(onDone);
  done.current = onDone;
  const called = useRef(false);

  useEffect(() => {
    uiStore.getState().pushOverlay();
    const fade = setTimeout(() => setLeaving(true), SPLASH_FADE_AT_MS);
    const end = setTimeout(() => {
      if (called.current) return;
      called.current = true;
      done.current?.();
    }, SPLASH_MS);
    return () => {
      clearTimeout(fade);
      clearTimeout(end);
      uiStore.getState().popOverlay();
    };
  }, []);

  return (
    <div data-role="splash" className={`om-splash${leaving ? ' om-leaving' : ''}`}>
      <style>{SPLASH_CSS}</style>
      <div className="om-splash-glow" />
      <div className="om-splash-ring" />
      <div className="om-splash-row">
        <div className="om-splash-tile">
          <img src={logoFor(accent)} alt="o" />
          <div className="om-splash-shine" />
        </div>
        <div className="om-splash-word" aria-label="mbrix">
          {LETTERS.map((l, i) => (
            <span key={l} style={{ animationDelay: `${1.4 + 0.08 * i}s` }}>
              {l}
            </span>
          ))}
        </div>
      </div>
      <div data-role="splash-tagline" className="om-splash-tagline">
        {tagline}
      </div>
    </div>
  );
}
