// The entry of the dist-lib build: the chrome's pure address and
// page-security functions for use outside the chrome (Node, tools).
export {
  INTERNAL_PAGES,
  SEARCH_ENGINES,
  BANGS,
  SITE_SEARCHES,
  applyEngineRouting,
  bareHostname,
  displayUrl,
  engineViewUrl,
  hostOf,
  internalPageName,
  isInternalUrl,
  isReadingGradeUrl,
  parseEngineViewUrl,
  resolveOmniboxInput,
} from './address.js';
export { assessPageSecurity, editDistance, isIpHost, registrableDomain } from './page-security.js';
