// Research projects and the active one, into which the chrome records the
// pages the user visits, the time spent on them and text clippings. The
// active project survives restarts through local storage and is dropped at
// the first load that no longer finds it.
import { createStore } from 'zustand/vanilla';
import { useStore } from 'zustand';
import { isDesktopShell } from '../lib/shell-bridge.js';
import { researchCommands } from '../lib/storage.js';

export const RESEARCH_ACTIVE_KEY = 'ombrix-research-active';

function readActive() {
  try {
    const v = globalThis.localStorage?.getItem(RESEARCH_ACTIVE_KEY);
    return typeof v === 'string' && v !== '' ? v : null;
  } catch {
    return null;
  }
}

function writeActive(id) {
  try {
    if (id === null) globalThis.localStorage?.removeItem(RESEARCH_ACTIVE_KEY);
    else globalThis.localStorage?.setItem(RESEARCH_ACTIVE_KEY, id);
  } catch {
    // storage unavailable: the choice lasts for this session only
  }
}

export const newProjectId = () => `proj-${crypto.randomUUID()}`;
export const newClippingId = () => `clip-${crypto.randomUUID()}`;

// The host with port of a URL, or the text itself when it cannot be parsed.
export function captureDomain(url) {
  try {
    const host = new URL(url).host;
    return host === '' ? String(url) : host;
  } catch {
    return String(url);
  }
}

export function createResearchStore() {
  return createStore((set, get) => {
    const active = () => {
      const id = get().activeProjectId;
      return typeof id === 'string' && id !== '' ? id : null;
    };

    return {
      loaded: false,
      projects: [],
      activeProjectId: readActive(),

      async load() {
        if (!isDesktopShell()) {
          set({ loaded: true });
          return;
        }
        try {
          const list = await researchCommands.listProjects();
          const projects = Array.isArray(list) ? list : [];
          let activeProjectId = get().activeProjectId;
          if (activeProjectId !== null && !projects.some((p) => p?.id === activeProjectId)) {
            activeProjectId = null;
            writeActive(null);
          }
          set({ projects, loaded: true, activeProjectId });
        } catch (e) {
          console.error('research load failed', e);
          set({ loaded: true });
        }
      },

      async createProject(name, color) {
        const id = newProjectId();
        if (isDesktopShell()) await researchCommands.createProject(id, name, color);
        await get().load();
        return id;
      },

      async renameProject(id, name, description) {
        if (isDesktopShell()) await researchCommands.renameProject(id, name, description);
        await get().load();
      },

      async deleteProject(id) {
        if (get().activeProjectId === id) get().setActive(null);
        if (isDesktopShell()) await researchCommands.deleteProject(id);
        await get().load();
      },

      setActive(id) {
        const next = typeof id === 'string' && id !== '' ? id : null;
        writeActive(next);
        set({ activeProjectId: next });
      },

      capture(url, title, favicon) {
        const projectId = active();
        if (projectId === null || !isDesktopShell()) return;
        researchCommands
          .capture(projectId, url, title ?? '', captureDomain(url), favicon ?? null)
          .catch(() => {});
      },

      bumpDwell(url, dwellMs) {
        const projectId = active();
        if (projectId === null || !isDesktopShell() || !(Number(dwellMs) > 0)) return;
        researchCommands.bumpDwell(projectId, url, Math.round(Number(dwellMs))).catch(() => {});
      },

      async addClipping(pageUrl, pageTitle, text, note = '') {
        const projectId = active();
        if (projectId === null || !isDesktopShell()) return;
        await researchCommands.addClipping(newClippingId(), projectId, pageUrl, pageTitle, text, note ?? '');
        await get().load();
      },
    };
  });
}

export const researchStore = createResearchStore();

export function researchProjectCount() {
  const p = researchStore.getState().projects;
  return Array.isArray(p) ? p.length : 0;
}

export function useResearchStore(selector) {
  return useStore(researchStore, selector);
}
