import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell } from './fake-shell.js';
import { RESEARCH_ACTIVE_KEY, captureDomain, createResearchStore } from '../src/state/research-store.js';

let store;
const st = () => store.getState();
const cmds = (calls, name) => calls.filter((c) => c.cmd === name).map((c) => c.args);
const settle = () => new Promise((r) => setTimeout(r, 0));
const projects = [
  { id: 'proj-a', name: 'A', color: 'sky', pageCount: 2, clipCount: 0 },
  { id: 'proj-b', name: 'B', color: null, pageCount: 0, clipCount: 1 },
];

beforeEach(() => localStorage.clear());
afterEach(() => {
  delete window.webkit;
  vi.restoreAllMocks();
});

describe('the research store', () => {
  it('starts from the stored active project and drops it when the list no longer holds it', async () => {
    localStorage.setItem(RESEARCH_ACTIVE_KEY, 'proj-gone');
    store = createResearchStore();
    expect(st().activeProjectId).toBe('proj-gone');
    installFakeShell({ research_list_projects: projects });
    await st().load();
    expect(st()).toMatchObject({ loaded: true, projects, activeProjectId: null });
    expect(localStorage.getItem(RESEARCH_ACTIVE_KEY)).toBeNull();

    localStorage.setItem(RESEARCH_ACTIVE_KEY, 'proj-b');
    store = createResearchStore();
    await st().load();
    expect(st().activeProjectId).toBe('proj-b');
  });

  it('keeps the previous projects when loading fails', async () => {
    store = createResearchStore();
    installFakeShell({ research_list_projects: projects });
    await st().load();
    installFakeShell({ research_list_projects: new Error('locked') });
    const err = vi.spyOn(console, 'error').mockImplementation(() => {});
    await st().load();
    expect(err).toHaveBeenCalledWith('research load failed', expect.any(Error));
    expect(st().projects).toEqual(projects);
  });

  it('creates with a "proj-" id and reloads; deleting the active project stops capturing', async () => {
    store = createResearchStore();
    const calls = installFakeShell({ research_list_projects: projects });
    const id = await st().createProject('Fonts', 'rose');
    expect(id).toMatch(/^proj-[0-9a-f-]{36}$/);
    expect(cmds(calls, 'research_create_project')).toEqual([{ id, name: 'Fonts', color: 'rose' }]);
    expect(cmds(calls, 'research_list_projects')).toHaveLength(1);

    st().setActive('proj-a');
    expect(localStorage.getItem(RESEARCH_ACTIVE_KEY)).toBe('proj-a');
    st().capture('https://www.a.test:8080/p?q', 'P', null);
    await st().deleteProject('proj-a');
    expect(st().activeProjectId).toBeNull();
    expect(localStorage.getItem(RESEARCH_ACTIVE_KEY)).toBeNull();
    st().capture('https://a.test/after', 'After', null);
    st().bumpDwell('https://a.test/after', 5000);
    expect(cmds(calls, 'research_capture')).toEqual([
      { projectId: 'proj-a', url: 'https://www.a.test:8080/p?q', title: 'P', domain: 'www.a.test:8080', favicon: null },
    ]);
    expect(cmds(calls, 'research_bump_dwell')).toEqual([]);
  });

  it('sends a dwell time only when it is positive and a clipping only with an active project', async () => {
    store = createResearchStore();
    const calls = installFakeShell({ research_list_projects: projects });
    await st().addClipping('https://a.test/', 'A', 'quote');
    st().setActive('proj-b');
    st().bumpDwell('https://a.test/', 0);
    st().bumpDwell('https://a.test/', 9000);
    await st().addClipping('https://a.test/', 'A', 'quote');
    await settle();
    expect(cmds(calls, 'research_bump_dwell')).toEqual([{ projectId: 'proj-b', url: 'https://a.test/', dwellMs: 9000 }]);
    const clips = cmds(calls, 'research_add_clipping');
    expect(clips).toEqual([
      { id: expect.stringMatching(/^clip-/), projectId: 'proj-b', pageUrl: 'https://a.test/', pageTitle: 'A', text: 'quote', note: '' },
    ]);
    expect(cmds(calls, 'research_list_projects')).toHaveLength(1);
  });

  it('lets command failures reach the caller, and outside the shell sends nothing', async () => {
    store = createResearchStore();
    installFakeShell({ research_create_project: new Error('duplicate id') });
    await expect(st().createProject('X', 'indigo')).rejects.toThrow('duplicate id');
    delete window.webkit;
    st().setActive('proj-a');
    st().capture('https://a.test/', 'A', null);
    await st().load();
    expect(st()).toMatchObject({ loaded: true, projects: [] });
  });

  it('takes the host with port as the domain, or the text when it is no URL', () => {
    expect(captureDomain('http://127.0.0.1:8000/x')).toBe('127.0.0.1:8000');
    expect(captureDomain('not a url')).toBe('not a url');
    expect(captureDomain('data:text/plain,hi')).toBe('data:text/plain,hi');
  });
});
