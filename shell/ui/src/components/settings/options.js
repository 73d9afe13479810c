// The option tables of the settings page's selects and of its site-permission
// grid. Select values are texts; the page turns the numeric ones back into
// numbers before it stores them.
import { DEFAULT_DOH_RESOLVER } from '../../state/settings-store.js';

export const PERMISSION_LABELS = Object.freeze({
  camera: 'Camera',
  mic: 'Microphone',
  geo: 'Location',
  notif: 'Notifications',
});

export const PERMISSION_OPTIONS = Object.freeze({
  ask: 'Ask',
  grant: 'Allow',
  block: 'Block',
});

// The state a click on a permission button stores after `state`.
export function nextPermission(state) {
  if (state === 'ask' || !state) return 'grant';
  if (state === 'grant') return 'block';
  return 'ask';
}

export const SUSPEND_OPTIONS = Object.freeze([
  { value: '0', label: 'Never' },
  { value: '5', label: 'After 5 minutes' },
  { value: '10', label: 'After 10 minutes' },
  { value: '30', label: 'After 30 minutes' },
  { value: '60', label: 'After 1 hour' },
]);

export const CEILING_OPTIONS = Object.freeze([
  { value: '0', label: 'No ceiling' },
  { value: '1000', label: '1 GB' },
  { value: '1500', label: '1.5 GB' },
  { value: '2500', label: '2.5 GB' },
  { value: '4000', label: '4 GB' },
]);

// Public DNS-over-HTTPS endpoints (RFC 8484, path "/dns-query"); the shell
// picks its resolver by the provider's name inside the address.
export const DOH_OPTIONS = Object.freeze([
  { value: DEFAULT_DOH_RESOLVER, label: 'Quad9 (default, no logs)' },
  { value: 'https://dns.mullvad.net/dns-query', label: 'Mullvad (no logs)' },
  { value: 'https://mozilla.cloudflare-dns.com/dns-query', label: 'Mozilla / Cloudflare' },
  { value: 'https://cloudflare-dns.com/dns-query', label: 'Cloudflare (1.1.1.1)' },
  { value: 'https://dns.google/dns-query', label: 'Google' },
]);
