// The framework's operations on the chrome's own window. The shell names the
// window a chrome web view belongs to in window.__ombrixMetadata before the
// page's scripts run.
import { invoke } from './shell-bridge.js';

// The current window's label ("main", or "win-" and digits); rejects when the
// shell has not named it.
export function currentWindowLabel() {
  const label = globalThis.window?.__ombrixMetadata?.windowLabel;
  if (typeof label === 'string' && label !== '') return Promise.resolve(label);
  return Promise.reject(new Error('the window label is unknown'));
}

// The same, synchronously: null when unknown.
export function currentWindowLabelNow() {
  const label = globalThis.window?.__ombrixMetadata?.windowLabel;
  return typeof label === 'string' && label !== '' ? label : null;
}

export const setWindowTitle = (title) => invoke('plugin:window|set_title', { value: title });
export const destroyWindow = () => invoke('plugin:window|destroy', {});

// The window buttons the chrome draws where the system draws none.
export const minimizeWindow = () => invoke('plugin:window|minimize', {});
export const toggleMaximizeWindow = () => invoke('plugin:window|toggle_maximize', {});
export const closeWindow = () => invoke('plugin:window|close', {});

// Opens another browser window; answers its label.
export const createBrowserWindow = () => invoke('create_browser_window', {});
