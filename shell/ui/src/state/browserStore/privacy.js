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

// The site decisions that are not "ask"; null when there are none.
const decided = (policy) => (policy && typeof policy === 'object' && Object.keys(policy).length > 0 ? policy : null);

export function buildPrivacyConfig(seed) {
  const s = settingsStore.getState();
  const policy = permissionsStore.getState().policyForInjection;
  return {
    blockTrackers: !!s.blockTrackers,
    fingerprintResistance: !!s.fingerprintResistance,
    httpsOnly: !!s.httpsOnly,
    permissions: decided(typeof policy === 'function' ? policy() : null),
    seed,
    testHooks: false,
  };
}
