// Research projects the window holds (filled by the research pages).
import { createStore } from 'zustand/vanilla';
import { useStore } from 'zustand';

export const researchStore = createStore(() => ({ projects: [] }));

export function researchProjectCount() {
  const p = researchStore.getState().projects;
  return Array.isArray(p) ? p.length : 0;
}

export function useResearchStore(selector) {
  return useStore(researchStore, selector);
}
