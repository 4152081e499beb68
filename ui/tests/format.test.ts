import { describe, expect, test, vi } from 'vitest';
import { formatReminderTime, localeUsesHour12 } from '../src/format';

// The workers run in Europe/Berlin with the en-US locale (vitest.config.ts).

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
