// The new-tab page's heading: a greeting by the local hour and the date.

// Before 5 "Up late", before 12 "Good morning", before 18 "Good afternoon",
// otherwise "Good evening".
export function greetingFor(hour) {
  if (hour < 5) return 'Up late';
  if (hour < 12) return 'Good morning';
  if (hour < 18) return 'Good afternoon';
  return 'Good evening';
}

export function greetingLine(date = new Date()) {
  return `${greetingFor(date.getHours())}.`;
}

// The long weekday, the long month and the day of month in the user's locale.
export function dateLine(date = new Date(), locale = undefined) {
  return date.toLocaleDateString(locale, { weekday: 'long', month: 'long', day: 'numeric' });
}
