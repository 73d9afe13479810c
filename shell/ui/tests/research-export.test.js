import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell } from './fake-shell.js';
import { addToastListener } from '../src/lib/toast.js';
import { exportProject } from '../src/pages/ResearchPage.jsx';

const MARKDOWN = '# Fonts survey\n\n- [Second](https://docs.example/b)\n';
let stopToasts;
const toasts = [];

afterEach(() => {
  stopToasts?.();
  toasts.length = 0;
  delete window.webkit;
  vi.unstubAllGlobals();
});

function listen() {
  stopToasts = addToastListener((t) => toasts.push([t.text, t.kind]));
}

describe('the research export', () => {
  it('copies the Markdown through a clipboard item started within the click', async () => {
    listen();
    const calls = installFakeShell({ research_export_markdown: MARKDOWN });
    const written = [];
    class Item {
      constructor(parts) {
        this.parts = parts;
      }
    }
    vi.stubGlobal('ClipboardItem', Item);
    vi.stubGlobal('navigator', { clipboard: { write: (items) => { written.push(items[0]); return Promise.resolve(); } } });
    await exportProject('proj-fonts');
    expect(calls.filter((c) => c.cmd === 'research_export_markdown').map((c) => c.args)).toEqual([{ projectId: 'proj-fonts' }]);
    expect(await (await written[0].parts['text/plain']).text()).toBe(MARKDOWN);
    expect(toasts).toEqual([['Project Markdown copied to clipboard', 'success']]);
  });

  it('falls back to plain text, and toasts a failure of the command or of the clipboard', async () => {
    listen();
    vi.stubGlobal('ClipboardItem', undefined);
    const writeText = vi.fn(() => Promise.resolve());
    vi.stubGlobal('navigator', { clipboard: { writeText } });
    installFakeShell({ research_export_markdown: MARKDOWN });
    await exportProject('p');
    expect(writeText).toHaveBeenCalledWith(MARKDOWN);

    installFakeShell({ research_export_markdown: new Error('no such project') });
    await exportProject('p');
    installFakeShell({ research_export_markdown: MARKDOWN });
    writeText.mockImplementationOnce(() => Promise.reject(new Error('NotAllowedError')));
    await exportProject('p');
    vi.stubGlobal('navigator', {});
    await exportProject('p');
    expect(toasts).toEqual([
      ['Project Markdown copied to clipboard', 'success'],
      ['Export failed', 'error'],
      ['Export failed', 'error'],
      ['Export failed', 'error'],
    ]);
  });
});
