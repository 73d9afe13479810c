// The privacy settings handed to a tab's page with its web view and again on
// every change of a privacy setting or a site permission.
import { settingsStore } from '../settings-store.js';
import { permissionsStore } from '../permissions-store.js';

// A fresh noise seed in [0, 1): 32 bits of the cryptographic source / 2^32.
export function freshSeed() {
  const word = new Uint32Array(1);
  crypto.getRandomValues(word);
  return word[0] / 4294967296;
}

export function buildPrivacyConfig(seed) {
  const s = settingsStore.getState();
  const policy = permissionsStore.getState().policyForInjection;
  return {
    blockTrackers: !!s.blockTrackers,
    fingerprintResistance: !!s.fingerprintResistance,
    httpsOnly: !!s.httpsOnly,
    permissions: typeof policy === 'function' ? (policy() ?? null) : null,
    seed,
    testHooks: false,
  };
}
