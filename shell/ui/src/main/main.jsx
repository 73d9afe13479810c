import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import '../index.css';
import { initTheme } from '../state/ui-store.js';
import ChromeRoot from './ChromeRoot.jsx';

// The theme is on the document before anything is drawn.
initTheme();
createRoot(document.getElementById('root')).render(
  <StrictMode>
    <ChromeRoot />
  </StrictMode>,
);
