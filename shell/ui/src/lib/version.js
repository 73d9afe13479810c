// The chrome's own version; the shell's configuration carries the same text.
export const APP_VERSION = '0.1.190';
