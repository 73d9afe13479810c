// How a caller absorbs a failed command: the promise settles with the
// caller's fallback value, and the failure reaches the developer console once
// per label, so a command the shell keeps refusing does not flood it.
const reported = new Set();

export function reportOnce(label, error) {
  if (reported.has(label)) return;
  reported.add(label);
  console.warn(label, error);
}

export function withFallback(promise, value, label) {
  return Promise.resolve(promise).catch((e) => {
    reportOnce(label, e);
    return value;
  });
}
