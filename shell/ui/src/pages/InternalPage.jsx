// The internal page a tab shows, by its address; nothing for a page drawn
// elsewhere or not built into this chrome.
import NewTabPage from './NewTabPage.jsx';
import HistoryPage from './HistoryPage.jsx';
import BookmarksPage from './BookmarksPage.jsx';
import DownloadsPage from './DownloadsPage.jsx';
import MemoryPage from './MemoryPage.jsx';
import AskPage from './AskPage.jsx';
import ResearchPage from './ResearchPage.jsx';
import SettingsPage from './settings/SettingsPage.jsx';
import EnginePlayground from './engine/EnginePlayground.jsx';
import ReceiptPage from './receipts/ReceiptPage.jsx';

const PAGES = {
  'ombrix://newtab': NewTabPage,
  'ombrix://history': HistoryPage,
  'ombrix://bookmarks': BookmarksPage,
  'ombrix://downloads': DownloadsPage,
  'ombrix://memory': MemoryPage,
  'ombrix://ask': AskPage,
  'ombrix://research': ResearchPage,
  'ombrix://settings': SettingsPage,
  'ombrix://engine': EnginePlayground,
  'ombrix://receipt': ReceiptPage,
};

export function internalPageFor(url) {
  return Object.prototype.hasOwnProperty.call(PAGES, url) ? PAGES[url] : null;
}

export default function InternalPage({ url }) {
  const Page = internalPageFor(url);
  return Page ? <Page /> : null;
}
