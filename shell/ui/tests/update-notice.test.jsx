import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import UpdateNotice from '../src/components/toolbar/UpdateNotice.jsx';
import { initialUpdateState, updateStore } from '../src/state/update-store.js';

globalThis.IS_REACT_ACT_ENVIRONMENT = true;

let root;
let container;
beforeEach(async () => {
  updateStore.setState(initialUpdateState);
  container = document.createElement('div');
  document.body.appendChild(container);
  root = createRoot(container);
  await act(async () => root.render(<UpdateNotice />));
});
afterEach(async () => {
  await act(async () => root.unmount());
  container.remove();
});

const $ = (role) => container.querySelector(`[data-role="${role}"]`);
const offer = (url = 'https://ombrix.app/browser/') => ({ version: '0.1.1000', notes: 'Fixes', url });

describe('UpdateNotice', () => {
  it('is drawn only with an offer, and dismissing hides it', async () => {
    expect($('update-notice')).toBeNull();
    await act(async () => updateStore.setState({ available: offer() }));
    expect($('update-install').textContent).toBe('Update 0.1.1000');
    expect($('update-install').title).toBe('Install Ombrix Browser 0.1.1000: Fixes');
    expect($('update-dismiss').getAttribute('aria-label')).toBe('Dismiss update notice');
    await act(async () => $('update-dismiss').click());
    expect($('update-notice')).toBeNull();
  });

  it('has no cross while busy and a disabled button', async () => {
    await act(async () => updateStore.setState({ available: offer(), phase: 'downloading', progress: 0.5 }));
    expect($('update-dismiss')).toBeNull();
    expect($('update-install').disabled).toBe(true);
    expect($('update-install').textContent).toBe('Downloading 50%');
    expect($('update-fill').style.width).toBe('50%');
  });

  it('offers no button for a download page that is not https', async () => {
    await act(async () => updateStore.setState({ available: offer('http://dl.test/') }));
    expect($('update-notice')).not.toBeNull();
    expect($('update-install')).toBeNull();
    expect($('update-dismiss')).not.toBeNull();
  });
});
