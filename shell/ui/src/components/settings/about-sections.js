// The About panel's four cards: title, tagline, points and a line drawing on
// a 24-unit square (one or more paths, stroked in the current colour).
export const ABOUT_PANEL_WIDTH = 360;

export const ABOUT_SECTIONS = Object.freeze([
  {
    title: 'It remembers what you read',
    tagline: 'A private memory of the whole web you browse.',
    points: [
      'Every page is saved to a private full-text index on this Mac.',
      'Rewind finds an article by a phrase from the middle of it, not just its title.',
      'Ask your reading answers questions from those pages and cites every source you can click.',
      'Time Capsule archives pages locally and replays them pixel-identical, forever, offline.',
    ],
    // A clock with a backward arrow.
    icon: ['M3 12a9 9 0 1 0 2.6-6.4', 'M3 4v4.5h4.5', 'M12 7.5V12l3 2'],
  },
  {
    title: 'Private by construction',
    tagline: 'No account. No telemetry. No cloud. Nothing leaves your Mac.',
    points: [
      'Trackers and ads are blocked before page scripts run, by the network filter engine with the EasyList and EasyPrivacy lists plus cosmetic filtering.',
      'DNS is encrypted, and a per-page shield flags phishing on device.',
      'A Touch ID vault guards what you choose to lock.',
      'Nothing is collected, so there is nothing to opt out of.',
    ],
    // A shield with a check mark.
    icon: ['M12 3l7.5 3v5.5c0 4.6-3.2 8.3-7.5 9.5-4.3-1.2-7.5-4.9-7.5-9.5V6z', 'M8.8 12.2l2.3 2.3 4.3-4.6'],
  },
  {
    title: 'Our own engine underneath',
    tagline: 'A web engine written from scratch, not built on another browser’s engine.',
    points: [
      'HTML, CSS, layout, paint, a network stack and a JavaScript VM - all built in-house.',
      'A native JIT compiles hot JavaScript loops to machine code.',
      'Measured against the real standards suites on every commit.',
      'Render any page with it: the "Ombrix engine" badge shows in the address bar when you do.',
    ],
    // A wrench.
    icon: ['M14.7 6.3a4 4 0 0 0 5 5l-8.4 8.4a2.1 2.1 0 0 1-3-3l8.4-8.4a4 4 0 0 1-2-2z'],
  },
  {
    title: 'Built for reading',
    tagline: 'A calm start page that works for you, quietly.',
    points: [
      'A new tab that opens to your memory: search the web or everything you have read.',
      'Speed dial, a clean news feed, and the day quantified - pages read, trackers blocked, data saved.',
      'Rendering of the real web that is fast and faithful, compared with a mainstream browser to the pixel.',
    ],
    // A page with lines of text.
    icon: ['M6 3h9l4 4v14H6z', 'M14.5 3v4.5H19', 'M9 11.5h7', 'M9 15h7', 'M9 18.5h4.5'],
  },
]);
