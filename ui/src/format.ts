const DAY_MS = 86_400_000;

function localMidnight(ms: number): number {
  const day = new Date(ms);
  day.setHours(0, 0, 0, 0);
  return day.getTime();
}

// When a reminder fires, in the local time and locale: the time alone today,
// "tomorrow" and the time, else the weekday, day and month with the time.
export function formatReminderTime(atMs: number, now: number = Date.now()): string {
  const at = new Date(atMs);
  const time = new Intl.DateTimeFormat(undefined, { hour: 'numeric', minute: '2-digit' }).format(at);
  // Rounded, so that the 23- and 25-hour days of a clock change count as one.
  const days = Math.round((localMidnight(atMs) - localMidnight(now)) / DAY_MS);
  if (days === 0) return time;
  if (days === 1) return `tomorrow ${time}`;
  const date = new Intl.DateTimeFormat(undefined, { weekday: 'short', day: 'numeric', month: 'short' }).format(at);
  return `${date}, ${time}`;
}

// Whether the locale writes an hour on a 12-hour clock; false when it says nothing.
export function localeUsesHour12(locale?: string): boolean {
  return new Intl.DateTimeFormat(locale, { hour: 'numeric' }).resolvedOptions().hour12 ?? false;
}
