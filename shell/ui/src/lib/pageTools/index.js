// Small self-contained scripts the chrome runs inside a tab's page: its text
// for the index, the article for reader mode, find in page, the selection and
// picture-in-picture; and the indexing of each finished load.
export { extractPageText, pageTextScript, PAGE_TEXT_LIMIT } from './page-text.js';
export { extractReader, readerScript, articleFromAnswer, NEUTRAL_ARTICLE, READER_MIN_WORDS } from './reader-article.js';
export { findApi, findScript, findResultOf, NO_MATCH, MATCH_STYLE, CURRENT_BACKGROUND } from './find-in-page.js';
export { getSelection, selectionScript, SELECTION_LIMIT } from './selection.js';
export { togglePip, pipScript } from './picture-in-picture.js';
export { indexPageTextSoon, cancelPageIndexing, INDEX_DELAY_MS, MIN_INDEXED_CHARS } from './page-indexing.js';
export { pageScript } from './page-script.js';
