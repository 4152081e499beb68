import type { SessionView } from './view';

const DAY_MS = 86_400_000;

const twoDigits = (n: number) => String(n).padStart(2, '0');

// Milliseconds as h:mm:ss or m:ss, rounding up to whole seconds.
export function formatDuration(ms: number): string {
  const s = Math.floor((Math.max(0, ms) + 999) / 1000);
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  const sec = s % 60;
  return h > 0 ? `${h}:${twoDigits(m)}:${twoDigits(sec)}` : `${m}:${twoDigits(sec)}`;
}

// The timer of a focus session: counting up when open-ended, else the time
// left and then the time over.
export function formatSessionClock(session: SessionView, now: number): string {
  if (session.paused_at_ms !== null) return 'Paused';
  const elapsed = Math.max(0, now - session.started_at_ms - session.paused_ms);
  if (session.planned_min <= 0) return formatDuration(elapsed);
  const remaining = session.planned_min * 60_000 - elapsed;
  return remaining > 0 ? `${formatDuration(remaining)} left` : `${formatDuration(-remaining)} over`;
}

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
