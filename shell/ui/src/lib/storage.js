// Clients of the shell's store, research and feed commands: parameters renamed
// into argument keys, absent optional values sent as null, number defaults
// filled; the invoke promise is returned unchanged.
import { invoke } from './shell-bridge.js';
import { orNull } from './tabs.js';

const withDefault = (v, d) => (v === undefined || v === null ? d : v);

export const storageCommands = {
  settingGet: (key) => invoke('setting_get', { key }),
  settingSet: (key, value) => invoke('setting_set', { key, value }),
  sessionSave: (winLabel, data) => invoke('session_save', { winLabel, data }),
  sessionDelete: (winLabel) => invoke('session_delete', { winLabel }),
  sessionBootstrap: () => invoke('session_bootstrap', {}),
  sessionClaimOrphan: (winLabel) => invoke('session_claim_orphan', { winLabel }),
  historyAdd: (url, title, favicon) => invoke('history_add', { url, title, favicon: orNull(favicon) }),
  historyUpdateMeta: (url, title, favicon) =>
    invoke('history_update_meta', { url, title: orNull(title), favicon: orNull(favicon) }),
  historyMarkTyped: (url) => invoke('history_mark_typed', { url }),
  historySearch: (query, limit) => invoke('history_search', { query, limit: withDefault(limit, 8) }),
  historyTop: (limit) => invoke('history_top', { limit: withDefault(limit, 8) }),
  historyStats: () => invoke('history_stats', {}),
  indexPageText: (url, title, body) => invoke('index_page_text', { url, title, body }),
  rewindSearch: (query, limit) => invoke('rewind_search', { query, limit: withDefault(limit, 40) }),
  memorySearch: (query, limit, weights, filters) =>
    invoke('memory_search', { query, limit: withDefault(limit, 40), weights: orNull(weights), filters: orNull(filters) }),
  askReading: (question) => invoke('ask_reading', { question }),
  rewindDelete: (url) => invoke('rewind_delete', { url }),
  highlightSave: (h) =>
    invoke('highlight_save', { url: h.url, title: h.title, text: h.text, context: h.context, favicon: orNull(h.favicon) }),
  highlightList: (query, limit) => invoke('highlight_list', { query: orNull(query), limit: withDefault(limit, 200) }),
  highlightDelete: (id) => invoke('highlight_delete', { id }),
  historyRecent: (limit, offset, query) =>
    invoke('history_recent', { limit: withDefault(limit, 100), offset: withDefault(offset, 0), query: orNull(query) }),
  historyDeleteVisit: (id) => invoke('history_delete_visit', { id }),
  historyDeleteUrl: (url) => invoke('history_delete_url', { url }),
  historyClear: (sinceMs) => invoke('history_clear', { sinceMs: orNull(sinceMs) }),
  bookmarksAll: () => invoke('bookmarks_all', {}),
  bookmarkPut: (b) =>
    invoke('bookmark_put', {
      id: b.id,
      parentId: orNull(b.parentId),
      idx: b.idx,
      url: orNull(b.url),
      title: b.title,
      favicon: orNull(b.favicon),
    }),
  bookmarkDelete: (id) => invoke('bookmark_delete', { id }),
  downloadStarted: (id, url, path) => invoke('download_started', { id, url, path }),
  downloadFinished: (id, path, success) => invoke('download_finished', { id, path: orNull(path), success }),
  downloadsList: (limit) => invoke('downloads_list', { limit: withDefault(limit, 200) }),
  downloadsClear: () => invoke('downloads_clear', {}),
};

export const researchCommands = {
  listProjects: () => invoke('research_list_projects', {}),
  createProject: (id, name, color) => invoke('research_create_project', { id, name, color }),
  renameProject: (id, name, description) => invoke('research_rename_project', { id, name, description }),
  deleteProject: (id) => invoke('research_delete_project', { id }),
  capture: (projectId, url, title, domain, favicon) =>
    invoke('research_capture', { projectId, url, title, domain, favicon: orNull(favicon) }),
  bumpDwell: (projectId, url, dwellMs) => invoke('research_bump_dwell', { projectId, url, dwellMs }),
  deletePage: (id) => invoke('research_delete_page', { id }),
  addClipping: (id, projectId, pageUrl, pageTitle, text, note) =>
    invoke('research_add_clipping', { id, projectId, pageUrl, pageTitle, text, note }),
  deleteClipping: (id) => invoke('research_delete_clipping', { id }),
  projectData: (projectId, query) => invoke('research_project_data', { projectId, query: orNull(query) }),
  exportMarkdown: (projectId) => invoke('research_export_markdown', { projectId }),
};

export const feedCommands = {
  fetchFeeds: (urls) => invoke('fetch_feeds', { urls }),
};
