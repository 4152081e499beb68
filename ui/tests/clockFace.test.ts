import { describe, expect, test } from 'vitest';
import { ClockFace } from '../src/clockFace';
import type { SessionView } from '../src/view';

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

function drawn(shown: SessionView, at = now): string {
  const element = document.createElement('span');
  new ClockFace(element).show(shown, at);
  return element.textContent!;
}

describe('ClockFace', () => {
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
    ['hours over the plan', { started_at_ms: now - minutes(25) - 3_661_000 }, '1:01:01 over'],
  ])('%s', (_case, fields, text) => {
    expect(drawn(session(fields))).toBe(text);
  });

  test.each([
    [1, '0:01'],
    [1_000, '0:01'],
    [1_001, '0:02'],
    [59_001, '1:00'],
    [600_000, '10:00'],
    [3_599_001, '1:00:00'],
    [3_600_000, '1:00:00'],
    [3_661_000, '1:01:01'],
    [36_000_000, '10:00:00'],
    [360_000_000, '100:00:00'],
  ])('open-ended, %d ms in, reads %s (rounded up to whole seconds)', (ms, text) => {
    expect(drawn(session({ planned_min: 0, started_at_ms: now - ms }))).toBe(text);
  });

  test('one face follows its session through the hours, a pause and back', () => {
    const element = document.createElement('span');
    const face = new ClockFace(element);
    const running = session({ planned_min: 0, started_at_ms: now - 3_599_000 });
    const seen = [now, now + 1_000, now + 62_000].map((at) => {
      face.show(running, at);
      return element.textContent;
    });
    face.show({ ...running, paused_at_ms: now }, now + 63_000);
    seen.push(element.textContent);
    face.show(running, now + 3_600_000);
    seen.push(element.textContent);
    expect(seen).toEqual(['59:59', '1:00:00', '1:01:01', 'Paused', '1:59:59']);
  });
});
