// ombrix://research: the research projects in a sidebar; for the chosen one
// its captured pages as a timeline of visit sessions, its clippings and a
// graph of the domains visited, with activation, export and deletion.
// Capturing itself happens in the tab logic through the research store.
import { useCallback, useEffect, useRef, useState } from 'react';
import { motion } from 'motion/react';
import { browserStore } from '../state/browserStore/index.js';
import { researchStore, useResearchStore } from '../state/research-store.js';
import { isDesktopShell } from '../lib/shell-bridge.js';
import { researchCommands } from '../lib/storage.js';
import { showToast } from '../lib/toast.js';
import {
  PROJECT_COLORS,
  PROJECT_COLOR_NAMES,
  RESEARCH_FETCH_DELAY_MS,
  deleteProjectQuestion,
  formatDwell,
  groupVisitSessions,
  projectColor,
  sessionHeading,
} from '../lib/research-view.js';
import { Favicon, InfoPopover, PageButton, pageContainerVariants, pageItemVariants } from './PageFurniture.jsx';
import ResearchDomainGraph from './ResearchDomainGraph.jsx';

const INFO_TEXT =
  'Set a project active and every page you visit is captured into it. Select text on any page to clip the exact passage. When you are done, export the whole project as clean Markdown. All of it stays on your device.';
const EMPTY_DATA = { pages: [], clippings: [] };
const VIEWS = ['timeline', 'clippings', 'graph'];

const research = () => researchStore.getState();
const openTab = (url) => browserStore.getState().openTab({ url });
const card = { background: 'var(--b1)', border: '1px solid var(--bd)' };
const projectData = (reply) => ({
  pages: Array.isArray(reply?.pages) ? reply.pages : [],
  clippings: Array.isArray(reply?.clippings) ? reply.clippings : [],
});

function RemoveButton({ label, role, onClick }) {
  return (
    <button
      type="button"
      aria-label={label}
      data-role={role}
      className="shrink-0 rounded-[6px] px-[6px] text-[13px] opacity-0 group-hover:opacity-100 focus:opacity-100"
      style={{ color: 'var(--t3)' }}
      onClick={(e) => {
        e.stopPropagation();
        onClick();
      }}
    >
      ×
    </button>
  );
}

function Timeline({ pages, color, isActive, onRemove }) {
  const sessions = groupVisitSessions(pages);
  if (sessions.length === 0)
    return (
      <div data-role="timeline-empty" className="rounded-[14px] p-[20px] text-[13px]" style={{ ...card, color: 'var(--t3)' }}>
        {isActive
          ? 'Browse some pages and they will appear here.'
          : 'Set this project active, then browse. Pages you visit are captured here.'}
      </div>
    );
  return sessions.map((s) => (
    <div key={`${s.start}:${s.pages[0]?.id}`} data-role="visit-session" className="mb-[16px]">
      <div data-role="session-heading" className="mb-[6px] text-[11px] uppercase" style={{ color: 'var(--t4)' }}>
        {sessionHeading(s)}
      </div>
      <div className="overflow-hidden rounded-[12px] py-[4px]" style={{ ...card, borderLeft: `2px solid ${color}` }}>
        {s.pages.map((p) => (
          <div
            key={p.id}
            role="button"
            tabIndex={0}
            data-role="research-page-row"
            data-id={p.id}
            className="group flex cursor-pointer items-center gap-[10px] px-[14px] py-[7px] hover:bg-[var(--b3)]"
            onClick={() => openTab(p.url)}
            onKeyDown={(e) => {
              if (e.target === e.currentTarget && (e.key === 'Enter' || e.key === ' ')) {
                e.preventDefault();
                openTab(p.url);
              }
            }}
          >
            <Favicon src={p.favicon} />
            <span data-role="page-title" className="max-w-[45%] truncate text-[13px]" style={{ color: 'var(--t1)' }}>
              {p.title || p.url}
            </span>
            <span className="min-w-0 flex-1 truncate text-[12px]" style={{ color: 'var(--t3)' }}>
              {p.domain}
            </span>
            {Number(p.dwellMs) > 0 && (
              <span data-role="page-dwell" className="shrink-0 font-mono text-[11px]" style={{ color: 'var(--t4)' }}>
                {formatDwell(p.dwellMs)}
              </span>
            )}
            <RemoveButton label="Remove page" role="page-remove" onClick={() => onRemove(p.id)} />
          </div>
        ))}
      </div>
    </div>
  ));
}

function Clippings({ clippings, onDelete }) {
  if (clippings.length === 0)
    return (
      <div data-role="clippings-empty" className="rounded-[14px] p-[20px] text-[13px]" style={{ ...card, color: 'var(--t3)' }}>
        Select text on any page and use the clip button in the toolbar to save quotes here with their source.
      </div>
    );
  return clippings.map((c) => (
    <div key={c.id} data-role="clipping" data-id={c.id} className="group mb-[10px] rounded-[12px] p-[16px]" style={card}>
      <div className="flex items-start gap-[8px]">
        <div className="min-w-0 flex-1 whitespace-pre-wrap text-[15px] leading-relaxed" style={{ color: 'var(--t1)' }}>
          {`\u201c${c.text}\u201d`}
        </div>
        <RemoveButton label="Delete clipping" role="clipping-delete" onClick={() => onDelete(c.id)} />
      </div>
      <button
        type="button"
        data-role="clipping-source"
        className="mt-[6px] max-w-full truncate text-[12px] hover:underline"
        style={{ color: 'var(--acc)' }}
        onClick={() => openTab(c.pageUrl)}
      >
        {c.pageTitle || c.pageUrl}
      </button>
    </div>
  ));
}

function CreateForm({ onDone }) {
  const [name, setName] = useState('');
  const [color, setColor] = useState('indigo');
  const submit = () => {
    const trimmed = name.trim();
    if (trimmed === '') {
      onDone(null);
      return;
    }
    onDone({ name: trimmed, color });
  };
  return (
    <div data-role="project-form" className="mt-[8px] flex flex-col gap-[8px]">
      <input
        data-role="project-name"
        value={name}
        autoFocus
        placeholder="Project name"
        className="h-[32px] rounded-[8px] px-[10px] text-[13px] outline-none"
        style={{ background: 'var(--b2)', border: '1px solid var(--bd)', color: 'var(--t1)' }}
        onChange={(e) => setName(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === 'Enter') submit();
          else if (e.key === 'Escape') onDone(null);
        }}
      />
      <div className="flex gap-[6px]">
        {PROJECT_COLOR_NAMES.map((c) => (
          <button
            key={c}
            type="button"
            aria-label={c}
            aria-pressed={c === color}
            data-role="project-color"
            className="h-[20px] w-[20px] rounded-full"
            style={{ background: PROJECT_COLORS[c], outline: c === color ? '2px solid var(--t1)' : 'none', outlineOffset: 1 }}
            onClick={() => setColor(c)}
          />
        ))}
      </div>
      <button
        type="button"
        data-role="project-create"
        className="h-[30px] rounded-[8px] text-[12px] font-semibold"
        style={{ background: 'var(--acc)', color: '#fff' }}
        onClick={submit}
      >
        Create
      </button>
    </div>
  );
}

function Sidebar({ projects, activeId, selectedId, onSelect, creating, setCreating, onCreate }) {
  return (
    <aside className="w-[240px] shrink-0 overflow-y-auto p-[16px]" style={{ background: 'var(--b1)', borderRight: '1px solid var(--bd)' }}>
      <div className="font-mono text-[10px] uppercase tracking-[2px]" style={{ color: 'var(--t4)' }}>
        Ombrix Research
      </div>
      <div className="mb-[12px] font-display text-[1.25rem]" style={{ color: 'var(--t1)' }}>
        Projects
      </div>
      <div className="flex flex-col gap-[2px]">
        {projects.map((p) => (
          <button
            key={p.id}
            type="button"
            data-role="project-item"
            data-id={p.id}
            aria-current={p.id === selectedId}
            className="flex items-start gap-[8px] rounded-[8px] px-[8px] py-[6px] text-left hover:bg-[var(--b2)]"
            style={{ background: p.id === selectedId ? 'var(--b3)' : 'transparent' }}
            onClick={() => onSelect(p.id)}
          >
            <span className="mt-[5px] h-[8px] w-[8px] shrink-0 rounded-full" style={{ background: projectColor(p.color) }} />
            <span className="min-w-0 flex-1">
              <span className="block truncate text-[13px]" style={{ color: 'var(--t1)' }}>
                {p.name}
              </span>
              <span data-role="project-counts" className="block text-[11px]" style={{ color: 'var(--t4)' }}>
                {`${Number(p.pageCount) || 0} pages · ${Number(p.clipCount) || 0} clips`}
              </span>
            </span>
            {p.id === activeId && (
              <span data-role="project-capturing" title="Capturing" className="mt-[5px] h-[7px] w-[7px] shrink-0 rounded-full" style={{ background: 'var(--green)' }} />
            )}
          </button>
        ))}
      </div>
      {creating ? (
        <CreateForm onDone={onCreate} />
      ) : (
        <button
          type="button"
          data-role="project-new"
          className="mt-[10px] w-full rounded-[8px] px-[8px] py-[6px] text-left text-[12px] hover:bg-[var(--b2)]"
          style={{ color: 'var(--acc)' }}
          onClick={() => setCreating(true)}
        >
          + New project
        </button>
      )}
    </aside>
  );
}

function EmptyMain({ hasProjects, onNew }) {
  return (
    <div data-role="research-empty" className="mx-auto mt-[48px] max-w-[560px]">
      <div className="flex items-center gap-[10px]">
        <h1 className="font-display text-[1.75rem]" style={{ color: 'var(--t1)' }}>
          Research that remembers
        </h1>
        <InfoPopover title="Research projects">{INFO_TEXT}</InfoPopover>
      </div>
      <p className="mb-[16px] mt-[8px] text-[13px] leading-relaxed" style={{ color: 'var(--t3)' }}>
        Create a project, set it active, and Ombrix quietly captures the pages you visit into a timeline you can revisit, clip
        quotes from, and export. Everything stays on this device.
      </p>
      <button
        type="button"
        data-role="research-empty-new"
        className="rounded-[10px] px-[16px] py-[8px] text-[13px] font-semibold"
        style={{ background: 'var(--acc)', color: '#fff' }}
        onClick={onNew}
      >
        {hasProjects ? 'New project' : 'Create your first project'}
      </button>
    </div>
  );
}

// Copies the project's Markdown. Where the engine takes a clipboard item whose
// content is still to come, the copy is started within the click itself, so
// that the user's gesture still counts when the shell's answer arrives.
export async function exportProject(projectId) {
  const clipboard = globalThis.navigator?.clipboard;
  try {
    const text = researchCommands.exportMarkdown(projectId).then((t) => (typeof t === 'string' ? t : ''));
    if (typeof globalThis.ClipboardItem === 'function' && typeof clipboard?.write === 'function') {
      const blob = text.then((t) => new Blob([t], { type: 'text/plain' }));
      await Promise.all([text, clipboard.write([new globalThis.ClipboardItem({ 'text/plain': blob })])]);
    } else {
      await clipboard.writeText(await text);
    }
    showToast('Project Markdown copied to clipboard', 'success');
  } catch {
    showToast('Export failed', 'error');
  }
}

export default function ResearchPage() {
  const projects = useResearchStore((s) => s.projects);
  const loaded = useResearchStore((s) => s.loaded);
  const activeId = useResearchStore((s) => s.activeProjectId);
  const [selectedId, setSelectedId] = useState(null);
  const [data, setData] = useState(EMPTY_DATA);
  const [search, setSearch] = useState('');
  const [creating, setCreating] = useState(false);
  const [view, setView] = useState('timeline');
  const generation = useRef(0);
  const live = useRef(true);
  const shown = projects.find((p) => p.id === selectedId) ?? null;

  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  useEffect(() => {
    if (!loaded) research().load();
  }, [loaded]);

  useEffect(() => {
    if (selectedId !== null || projects.length === 0) return;
    setSelectedId(projects.some((p) => p.id === activeId) ? activeId : projects[0].id);
  }, [selectedId, projects, activeId]);

  // The data now; an answer to an older request is dropped.
  const fetchData = useCallback((projectId, query) => {
    const n = ++generation.current;
    researchCommands
      .projectData(projectId, query === '' ? null : query)
      .then((reply) => {
        if (live.current && n === generation.current) setData(projectData(reply));
      })
      .catch(() => {});
  }, []);

  const shownId = shown?.id ?? null;
  useEffect(() => {
    if (shownId === null || !isDesktopShell()) {
      generation.current += 1;
      setData(EMPTY_DATA);
      return undefined;
    }
    const timer = setTimeout(() => fetchData(shownId, search), RESEARCH_FETCH_DELAY_MS);
    return () => clearTimeout(timer);
  }, [shownId, search, projects, fetchData]);

  const removePage = (id) => {
    if (!isDesktopShell()) return;
    researchCommands
      .deletePage(id)
      .then(() => fetchData(shownId, search))
      .catch(() => {});
  };
  const deleteClipping = (id) => {
    if (!isDesktopShell()) return;
    researchCommands
      .deleteClipping(id)
      .then(() => {
        research().load();
        fetchData(shownId, search);
      })
      .catch(() => {});
  };

  const create = (form) => {
    setCreating(false);
    if (form === null) return;
    research()
      .createProject(form.name, form.color)
      .then((id) => {
        research().setActive(id);
        if (live.current) setSelectedId(id);
      })
      .catch((e) => console.error('research create failed', e));
  };

  const remove = () => {
    if (!shown || !window.confirm(deleteProjectQuestion(shown.name))) return;
    research()
      .deleteProject(shown.id)
      .catch((e) => console.error('research delete failed', e));
  };

  const isActive = shown !== null && shown.id === activeId;
  const color = projectColor(shown?.color);

  return (
    <div data-role="research-page" className="flex h-full min-h-full" style={{ background: 'var(--b0)' }}>
      <Sidebar
        projects={projects}
        activeId={activeId}
        selectedId={selectedId}
        onSelect={setSelectedId}
        creating={creating}
        setCreating={setCreating}
        onCreate={create}
      />
      <main className="min-w-0 flex-1 overflow-y-auto p-[24px] lg:p-[32px]">
        {shown === null ? (
          <EmptyMain hasProjects={projects.length > 0} onNew={() => setCreating(true)} />
        ) : (
          <motion.div key={shown.id} className="mx-auto max-w-[960px]" variants={pageContainerVariants} initial="hidden" animate="visible">
            <motion.div variants={pageItemVariants} className="mb-[16px] flex flex-wrap items-end justify-between gap-[12px]">
              <div className="min-w-0">
                <h1 data-role="project-title" className="truncate font-display text-[1.75rem]" style={{ color: 'var(--t1)' }}>
                  {shown.name}
                </h1>
                <div data-role="project-summary" className="text-[12px]" style={{ color: 'var(--t3)' }}>
                  {`${Number(shown.pageCount) || 0} pages · ${Number(shown.clipCount) || 0} clippings`}
                </div>
              </div>
              <div className="flex shrink-0 gap-[8px]">
                <PageButton
                  tone="accent"
                  data-role="project-active"
                  style={isActive ? { color: 'var(--green)', background: 'var(--green-light)' } : undefined}
                  onClick={() => research().setActive(isActive ? null : shown.id)}
                >
                  {isActive ? 'Stop capturing' : 'Set active'}
                </PageButton>
                <PageButton
                  data-role="project-export"
                  onClick={() => (isDesktopShell() ? exportProject(shown.id) : showToast('Export failed', 'error'))}
                >
                  Export
                </PageButton>
                <PageButton tone="danger" data-role="project-delete" onClick={remove}>
                  Delete
                </PageButton>
              </div>
            </motion.div>
            <motion.div variants={pageItemVariants} className="mb-[16px] flex flex-wrap items-center gap-[8px]">
              {VIEWS.map((v) => (
                <button
                  key={v}
                  type="button"
                  data-role="research-view"
                  data-view={v}
                  aria-pressed={view === v}
                  className="rounded-full px-[12px] py-[5px] text-[12px] capitalize"
                  style={{ background: view === v ? 'var(--acc)' : 'var(--b3)', color: view === v ? '#fff' : 'var(--t2)' }}
                  onClick={() => setView(v)}
                >
                  {v}
                </button>
              ))}
              <span className="flex-1" />
              <input
                data-role="research-search"
                type="search"
                value={search}
                placeholder="Search this project"
                spellCheck={false}
                className="h-[32px] w-[220px] rounded-[8px] px-[10px] text-[12px] outline-none"
                style={{ background: 'var(--b1)', border: '1px solid var(--bd)', color: 'var(--t1)' }}
                onChange={(e) => setSearch(e.target.value)}
              />
            </motion.div>
            <motion.div variants={pageItemVariants}>
              {view === 'timeline' && <Timeline pages={data.pages} color={color} isActive={isActive} onRemove={removePage} />}
              {view === 'clippings' && <Clippings clippings={data.clippings} onDelete={deleteClipping} />}
              {view === 'graph' && <ResearchDomainGraph pages={data.pages} color={color} onOpen={openTab} />}
            </motion.div>
          </motion.div>
        )}
      </main>
    </div>
  );
}
