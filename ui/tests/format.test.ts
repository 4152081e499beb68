import { describe, expect, test, vi } from 'vitest';
import { formatDuration, formatReminderTime, formatSessionClock, localeUsesHour12 } from '../src/format';
import type { SessionView } from '../src/view';

// The workers run in Europe/Berlin with the en-US locale (vitest.config.ts).

describe('formatDuration', () => {
  test.each([
    [0, '0:00'],
    [1, '0:01'],
    [-5_000, '0:00'],
    [1_000, '0:01'],
    [1_001, '0:02'],
    [59_001, '1:00'],
    [600_000, '10:00'],
    [3_599_001, '1:00:00'],
    [3_600_000, '1:00:00'],
    [3_661_000, '1:01:01'],
    [36_000_000, '10:00:00'],
  ])('%d ms reads %s', (ms, text) => {
    expect(formatDuration(ms)).toBe(text);
  });
});

describe('formatSessionClock', () => {
  const now = 1_800_000_000_000;
  const minutes = (n: number) => n * 60_000;
  const session = (fields: Partial<SessionView>): SessionView => ({
    title: 'Deep work',
    started_at_ms: now,
    planned_min: 25,
    paused_ms: 0,
    paused_at_ms: null,
    ...fields,
  });

  test.each<[string, Partial<SessionView>, string]>([
    ['a paused session whatever the times', { started_at_ms: now - minutes(90), paused_at_ms: now - 1 }, 'Paused'],
    ['open-ended at its start', { planned_min: 0 }, '0:00'],
    ['open-ended counts up', { planned_min: 0, started_at_ms: now - 65_000 }, '1:05'],
    ['planned at its start', {}, '25:00 left'],
    ['one millisecond before the planned end', { started_at_ms: now - minutes(25) + 1 }, '0:01 left'],
    ['exactly at the planned end', { started_at_ms: now - minutes(25) }, '0:00 over'],
    ['past the planned end', { started_at_ms: now - minutes(25) - 90_000 }, '1:30 over'],
    ['a start in the future counts as nothing elapsed', { started_at_ms: now + minutes(5) }, '25:00 left'],
    ['paused time is not counted', { started_at_ms: now - minutes(10), paused_ms: minutes(4) }, '19:00 left'],
    ['a fractional plan', { planned_min: 0.5 }, '0:30 left'],
  ])('%s', (_case, fields, text) => {
    expect(formatSessionClock(session(fields), now)).toBe(text);
  });
});

describe('formatReminderTime', () => {
  // ICU spaces vary (a narrow no-break space before AM/PM); compare plain spaces.
  const plain = (text: string) => text.replace(/\s/gu, ' ');
  const local = (y: number, mo: number, d: number, h: number, mi = 0) => new Date(y, mo - 1, d, h, mi).getTime();

  test.each([
    ['later today', local(2026, 6, 10, 12), local(2026, 6, 10, 18, 30), '6:30 PM'],
    ['earlier today', local(2026, 6, 10, 12), local(2026, 6, 10, 8, 5), '8:05 AM'],
    ['tomorrow', local(2026, 6, 10, 12), local(2026, 6, 11, 9), 'tomorrow 9:00 AM'],
    ['tomorrow at midnight', local(2026, 6, 10, 23, 59), local(2026, 6, 11, 0), 'tomorrow 12:00 AM'],
    ['yesterday', local(2026, 6, 10, 12), local(2026, 6, 9, 23, 59), 'Tue, Jun 9, 11:59 PM'],
    ['two days ahead', local(2026, 6, 10, 12), local(2026, 6, 12, 9), 'Fri, Jun 12, 9:00 AM'],
    ['tomorrow across the 23-hour day', local(2026, 3, 28, 12), local(2026, 3, 29, 10), 'tomorrow 10:00 AM'],
    ['tomorrow after the 23-hour day', local(2026, 3, 29, 0, 30), local(2026, 3, 30, 0, 30), 'tomorrow 12:30 AM'],
    ['tomorrow across the 25-hour day', local(2026, 10, 24, 12), local(2026, 10, 25, 10), 'tomorrow 10:00 AM'],
    ['later on the 25-hour day', local(2026, 10, 25, 0, 30), local(2026, 10, 25, 23, 30), '11:30 PM'],
  ])('%s', (_case, now, at, text) => {
    expect(plain(formatReminderTime(at, now))).toBe(text);
  });
});

describe('localeUsesHour12', () => {
  test.each([
    ['en-US', true],
    ['de-DE', false],
    ['en-GB', false],
  ])('%s gives %s', (locale, hour12) => {
    expect(localeUsesHour12(locale)).toBe(hour12);
  });
});

test('a locale that states no clock gives false', () => {
  const silent = vi.fn(function () {
    return { resolvedOptions: () => ({}) };
  });
  vi.spyOn(Intl, 'DateTimeFormat').mockImplementation(silent as unknown as typeof Intl.DateTimeFormat);
  try {
    expect(localeUsesHour12()).toBe(false);
  } finally {
    vi.restoreAllMocks();
  }
});
