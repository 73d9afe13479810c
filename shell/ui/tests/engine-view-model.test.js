import { beforeEach, describe, expect, it, vi } from 'vitest';
import {
  EMPTY_SHOWN,
  applyFrame,
  bandRequest,
  bandUrgency,
  isWebHref,
  latestOnly,
  linkAt,
  pagePoint,
  reopenInStandardRenderer,
} from '../src/pages/engine/engine-view-model.js';
import { ESCAPED_KEY, MISSES_KEY } from '../src/lib/engine-escape.js';

const settle = () => new Promise((r) => setTimeout(r, 0));

describe('band scheduling from scroll positions', () => {
  // A viewport of 800 px over a page of 7200 px; bands are 2400 px tall.
  const vh = 800;
  const P = 7200;
  it('asks at once only past the safe zone, and never at the page edges', () => {
    const cases = [
      // band at the top: its top edge is the page's, the bottom zone ends 1.5 vh inside
      [{ y: 0, h: 2400 }, 0, 'settle'],
      [{ y: 0, h: 2400 }, 400, 'settle'],
      [{ y: 0, h: 2400 }, 1200, 'now'], // 1200 + 800 > 2400 - 1200
      // band in the middle: half a viewport inside its top
      [{ y: 2000, h: 2400 }, 2400, 'settle'],
      [{ y: 2000, h: 2400 }, 2399, 'now'],
      [{ y: 2000, h: 2400 }, 2400 + 400, 'now'], // bottom zone ends at 4400 - 1200 = 3200
      [{ y: 2000, h: 2400 }, 2400 - 1, 'now'],
      // band at the bottom of the page: its bottom edge is the page's
      [{ y: 4800, h: 2400 }, 6400, 'settle'],
      [{ y: 4800, h: 2400 }, 5199, 'now'],
    ];
    for (const [band, top, want] of cases) expect(bandUrgency(band, top, vh, P), `${band.y}+${band.h} at ${top}`).toBe(want);
  });

  it('starts each band one viewport above the scroll offset, clamped at the top', () => {
    expect(bandRequest(2400, 800)).toEqual({ y: 2400, bandY: 1600 });
    expect(bandRequest(300, 800)).toEqual({ y: 300, bandY: 0 });
  });

  it('keeps one request in flight and sends only the latest offset afterwards', async () => {
    const sent = [];
    const replies = [];
    let release;
    const request = latestOnly(
      (y) => {
        sent.push(y);
        return new Promise((r) => {
          release = () => r({ y });
        });
      },
      (r) => replies.push(r),
    );
    request(100);
    await settle();
    request(200);
    request(300);
    request(400);
    expect(sent).toEqual([100]);
    release();
    await settle();
    await settle();
    expect(sent).toEqual([100, 400]);
    release();
    await settle();
    await settle();
    expect(sent).toEqual([100, 400]);
    expect(replies).toEqual([{ y: 100 }, { y: 400 }]);
  });

  it('passes a failed request on as no reply and carries on', async () => {
    const sent = [];
    const replies = [];
    const request = latestOnly(
      (y) => {
        sent.push(y);
        return y === 1 ? Promise.reject(new Error('gone')) : Promise.resolve(y);
      },
      (r) => replies.push(r),
    );
    request(1);
    request(2);
    for (let i = 0; i < 4; i += 1) await settle();
    expect(sent).toEqual([1, 2]);
    expect(replies).toEqual([undefined, 2]);
  });
});

describe('page coordinates on the band image', () => {
  it('adds the band offset and scales to the frame', () => {
    const band = { y: 1600, h: 2400 };
    // The image shown at its natural size, 80 px below the viewport top.
    const rect = { left: 10, top: -1520, width: 1280, height: 2400 };
    expect(pagePoint(rect, 1280, band, 110, 80)).toEqual({ x: 100, y: 3200 });
    // Shown at half its natural width and height: x doubles, y follows the band height.
    const half = { left: 0, top: 0, width: 640, height: 1200 };
    expect(pagePoint(half, 1280, band, 320, 600)).toEqual({ x: 640, y: 2800 });
    // An image without a box yet maps without dividing by zero.
    expect(pagePoint({ left: 0, top: 0, width: 0, height: 0 }, 1280, band, 5, 5)).toEqual({ x: 5, y: 1600 });
  });

  it('finds the link under a point, edges included', () => {
    const links = [
      { x: 10, y: 100, width: 50, height: 20, href: 'https://a.test/' },
      { x: 10, y: 100, width: 500, height: 200, href: 'https://b.test/' },
    ];
    expect(linkAt(links, 10, 100)?.href).toBe('https://a.test/');
    expect(linkAt(links, 60, 120)?.href).toBe('https://a.test/');
    expect(linkAt(links, 61, 120)?.href).toBe('https://b.test/');
    expect(linkAt(links, 9, 120)).toBeNull();
  });

  it('navigates only to web addresses', () => {
    for (const [href, want] of [
      ['https://a.test/', true],
      ['HTTP://a.test/', true],
      ['#top', false],
      ['mailto:a@b.test', false],
      [undefined, false],
    ])
      expect(isWebHref(href), String(href)).toBe(want);
  });
});

describe('applying frames', () => {
  const frame = {
    pngBase64: 'AAAA',
    width: 1280,
    height: 2400,
    bandY: 1600,
    pageHeight: 7200,
    links: [{ x: 0, y: 1700, width: 10, height: 10, href: 'https://a.test/' }],
    videoMs: 0,
    unchanged: false,
  };

  it('places the band at its offset and takes links, page height and video length', () => {
    const s = applyFrame(EMPTY_SHOWN, { ...frame, videoMs: 8000 });
    expect(s).toEqual({
      band: { url: 'data:image/png;base64,AAAA', y: 1600, h: 2400 },
      links: frame.links,
      pageHeight: 7200,
      videoMs: 8000,
    });
    // A frame without links keeps the last ones.
    const { links, ...bare } = frame;
    expect(applyFrame(s, { ...bare, bandY: 0 }).links).toBe(frame.links);
  });

  it('takes a whole-page frame, which has no page height, as the page', () => {
    const whole = { pngBase64: 'BBBB', width: 900, height: 1500, links: [], videoMs: 0, pageHeight: 0, bandY: 0, unchanged: false };
    expect(applyFrame(EMPTY_SHOWN, whole).pageHeight).toBe(1500);
  });

  it('ignores a frame marked unchanged', () => {
    const s = applyFrame(EMPTY_SHOWN, frame);
    expect(applyFrame(s, { pngBase64: '', width: 0, height: 0, bandY: 0, pageHeight: 0, unchanged: true })).toBe(s);
    expect(applyFrame(s, null)).toBe(s);
  });
});

describe('the fallback to the standard renderer', () => {
  beforeEach(() => localStorage.clear());

  it('records the host as escaped with the reason and moves the tab', () => {
    const moved = [];
    expect(reopenInStandardRenderer('https://www.site.test/a', 'engine render failed: boom', (u) => moved.push(u))).toBe(true);
    reopenInStandardRenderer('https://site.test/b', 'user chose the standard renderer', (u) => moved.push(u));
    expect(moved).toEqual(['https://www.site.test/a', 'https://site.test/b']);
    expect(JSON.parse(localStorage.getItem(ESCAPED_KEY))).toEqual(['site.test']);
    const misses = JSON.parse(localStorage.getItem(MISSES_KEY));
    expect(misses['site.test']).toMatchObject({ count: 2, reason: 'user chose the standard renderer' });
  });

  it('does nothing without a page URL', () => {
    const moved = [];
    expect(reopenInStandardRenderer(null, 'x', (u) => moved.push(u))).toBe(false);
    expect(moved).toEqual([]);
    expect(localStorage.getItem(ESCAPED_KEY)).toBeNull();
  });
});

describe('the live page timers', () => {
  it('runs the video playhead once up to its length and polls one request at a time', async () => {
    const { startPoll, startVideoTicker } = await import('../src/pages/engine/engine-view-model.js');
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'setTimeout', 'performance'] });
    try {
      const ticks = [];
      const stop = startVideoTicker(
        (cmd, args) => {
          ticks.push(args.playheadMs);
          return Promise.resolve({});
        },
        1000,
        () => {},
      );
      for (let t = 0; t < 1500; t += 66) await vi.advanceTimersByTimeAsync(66);
      stop();
      expect(ticks.at(-1)).toBe(1000);
      expect(ticks.filter((v) => v === 1000).length).toBe(1);
      expect(ticks.every((v, i) => i === 0 || v > ticks[i - 1])).toBe(true);

      // A poll whose reply is slow skips its turns meanwhile.
      let release;
      const sent = [];
      const stopPoll = startPoll(
        500,
        () => {
          sent.push(performance.now());
          return new Promise((r) => {
            release = r;
          });
        },
        () => {},
      );
      await vi.advanceTimersByTimeAsync(2600);
      expect(sent.length).toBe(1);
      release({});
      await vi.advanceTimersByTimeAsync(500);
      expect(sent.length).toBe(2);
      stopPoll();
    } finally {
      vi.useRealTimers();
    }
  });
});
