// Picture-in-picture for the page's main video.
import { isDesktopShell, tabCommands } from '../tabs.js';
import { pageScript } from './page-script.js';

// Runs in the page. The tab's script evaluation answers synchronously (a
// promise is not awaited), so the request is started and "entered" answered
// at once; a refusal that arrives later stays in the page.
function pipInPage() {
  try {
    const doc = document;
    if (doc.pictureInPictureElement) {
      doc.exitPictureInPicture().catch(() => {});
      return 'exited';
    }
    const videos = [...doc.querySelectorAll('video')].filter((v) => v.readyState > 0);
    if (videos.length === 0) return 'novideo';
    videos.sort((a, b) => b.clientWidth * b.clientHeight - a.clientWidth * a.clientHeight);
    const video = videos.find((v) => !v.paused && !v.ended) ?? videos[0];
    if (typeof video.requestPictureInPicture !== 'function') return 'error:picture-in-picture is not supported';
    video.requestPictureInPicture().catch(() => {});
    return 'entered';
  } catch (e) {
    return `error:${e && e.message ? e.message : String(e)}`;
  }
}

export const pipScript = () => pageScript(pipInPage);

const PIP_ANSWER = /^(exited|novideo|entered|error:.*)$/s;

export async function togglePip(tabId) {
  if (!isDesktopShell()) return 'error';
  try {
    const answer = await tabCommands.evalInTabWithResult(tabId, pipScript());
    return typeof answer === 'string' && PIP_ANSWER.test(answer) ? answer : 'error';
  } catch {
    return 'error';
  }
}
