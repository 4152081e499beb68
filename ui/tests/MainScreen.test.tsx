import { act, cleanup, fireEvent, waitFor, within } from '@testing-library/preact';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { MainView } from '../src/screens/MainScreen';
import type { HelperView, StateView } from '../src/view';
import { viewWith } from './fakeShell';
import { deferred, renderScreen } from './screen';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const connected = (fields: Partial<StateView> = {}) => viewWith({ link: 'connected', email: 'ann@example.com', ...fields });
const withHelper = (helper: Partial<HelperView>, fields: Partial<StateView> = {}) =>
  connected({ installer: true, ...fields, helper: { ...connected().helper, ...helper } });

const text = (element: Element | null) => element?.textContent ?? null;

describe('header', () => {
  test.each<[StateView['link'], string, string]>([
    ['connecting', 'Connecting…', 'status wait'],
    ['connected', 'Connected', 'status ok'],
    ['not_connected', 'Not connected', 'status off'],
  ])('link %s: the pill reads %s', (link, label, className) => {
    const { page } = renderScreen(MainView, connected({ link }));
    const pill = page.container.querySelector('.account .status')!;
    expect([pill.className, pill.textContent]).toEqual([className, label]);
  });

  test.each<[Partial<StateView>, string | null]>([
    [{ link: 'not_connected', link_detail: 'Could not reach Zevra.' }, 'Could not reach Zevra.'],
    [{ link: 'not_connected', link_detail: '' }, null],
    [{ link: 'not_connected', link_detail: null }, null],
    [{ link: 'connecting', link_detail: 'Could not reach Zevra.' }, null],
  ])('%o: line under the header %s', (fields, line) => {
    const { page } = renderScreen(MainView, connected(fields));
    expect(text(page.container.querySelector('.under-header'))).toBe(line);
  });
});

describe('Now', () => {
  const session = { title: 'Deep work', started_at_ms: 1_000_000, planned_min: 25, paused_ms: 0, paused_at_ms: null };

  test('the session clock runs on the service time', () => {
    vi.useFakeTimers({ now: 1_000_000 });
    const { page } = renderScreen(MainView, connected({ session, clock_offset_ms: 60_000 }));
    expect(text(page.container.querySelector('.timer'))).toBe('24:00 left');
    act(() => {
      vi.advanceTimersByTime(2_000);
    });
    expect(text(page.container.querySelector('.timer'))).toBe('23:58 left');
  });

  test('the clock is drawn again at once on a new view, and keeps ticking', () => {
    vi.useFakeTimers({ now: 1_000_000 });
    const { page, show } = renderScreen(MainView, connected({ session }));
    show(connected({ session, clock_offset_ms: 120_000, email: 'bo@example.com' }));
    expect(text(page.container.querySelector('.timer'))).toBe('23:00 left');
    show(connected({ session: { ...session, planned_min: 0 }, clock_offset_ms: 120_000 }));
    expect(text(page.container.querySelector('.timer'))).toBe('2:00');
    act(() => {
      vi.advanceTimersByTime(3_000);
    });
    expect(text(page.container.querySelector('.timer'))).toBe('2:03');
    expect(vi.getTimerCount()).toBe(1);
  });

  test('a paused session reads Paused and its clock sleeps; no session, no clock', () => {
    vi.useFakeTimers({ now: 1_000_000 });
    const { page, show } = renderScreen(MainView, connected({ session: { ...session, paused_at_ms: 1_000_500 } }));
    expect(text(page.container.querySelector('.timer'))).toBe('Paused');
    expect(vi.getTimerCount()).toBe(0);
    show(connected({ session }));
    expect(vi.getTimerCount()).toBe(1);
    show(connected());
    expect(page.container.querySelector('.timer')).toBeNull();
    expect(page.getByText('No focus session.').className).toBe('muted');
  });

  test('blocklists in order, Locked after the locked ones; none, no row', () => {
    const blocks = [
      { name: 'News', locked: false },
      { name: 'Social', locked: true },
    ];
    const { page, show } = renderScreen(MainView, connected({ blocks }));
    const entries = [...page.container.querySelectorAll('.blocklists li')].map((li) => [li.firstChild!.textContent, text(li.querySelector('em'))]);
    expect(entries).toEqual([
      ['News', null],
      ['Social', 'Locked'],
    ]);
    show(connected());
    expect(page.container.querySelector('.blocklists')).toBeNull();
  });
});

describe('Blocking', () => {
  const status = (page: ReturnType<typeof renderScreen>['page']) => {
    const line = page.container.querySelector('strong.status')!;
    return [line.className, line.textContent];
  };
  const actionButton = (page: ReturnType<typeof renderScreen>['page']) =>
    page.queryByRole('button', { name: /^(Install|Repair)$/ }) as HTMLButtonElement | null;

  test.each<[HelperView['state'], boolean, string, string]>([
    ['checking', false, 'status wait', 'Checking…'],
    ['not_installed', false, 'status off', 'Not installed'],
    ['needs_repair', false, 'status bad', 'Needs repair'],
    ['running', false, 'status ok', 'Installed and running'],
    ['running', true, 'status ok', 'Working…'],
  ])('state %s, busy %s: %s %s', (state, busy, className, label) => {
    const { page } = renderScreen(MainView, withHelper({ state }, { helper_busy: busy }));
    expect(status(page)).toEqual([className, label]);
  });

  test.each<[string, Partial<HelperView>, Partial<StateView>, [string, string, boolean, string] | null]>([
    ['install offered', { state: 'not_installed', action: 'install' }, {}, ['Install', 'btn btn-soft', false, 'false']],
    ['install while not connected', { state: 'not_installed', action: 'install' }, { link: 'not_connected' }, ['Install', 'btn btn-soft', true, 'false']],
    ['repair while not connected', { state: 'needs_repair', action: 'repair' }, { link: 'not_connected' }, ['Repair', 'btn btn-soft', false, 'false']],
    ['repair of a running helper', { state: 'running', action: 'repair' }, {}, ['Repair', 'btn btn-plain', false, 'false']],
    ['busy', { state: 'needs_repair', action: 'repair' }, { helper_busy: true }, ['Repair', 'btn btn-soft', true, 'true']],
    ['no action', { state: 'running', action: 'none' }, {}, null],
    ['no installer', { state: 'not_installed', action: 'install' }, { installer: false }, null],
  ])('%s', (_case, helper, fields, button) => {
    const { page } = renderScreen(MainView, withHelper(helper, fields));
    const found = actionButton(page);
    expect(found && [found.textContent, found.className, found.disabled, found.getAttribute('aria-busy')]).toEqual(button);
  });

  test('the Install button is enabled once the link is connected', () => {
    const { page, show } = renderScreen(MainView, withHelper({ state: 'not_installed', action: 'install' }, { link: 'not_connected' }));
    expect(actionButton(page)!.disabled).toBe(true);
    show(withHelper({ state: 'not_installed', action: 'install' }));
    expect(actionButton(page)!.disabled).toBe(false);
  });

  test('the stacked lines, in order and colour', async () => {
    const helper: Partial<HelperView> = {
      state: 'needs_repair',
      action: 'repair',
      issues: [
        { severity: 'broken', text: 'The helper is not running.', remedy: 'repair' },
        { severity: 'degraded', text: 'The helper is old.', remedy: 'repair' },
      ],
      locked: [
        { name: 'Social', until: 'until 17:00' },
        { name: 'News', until: '' },
      ],
      notes: ['Browsers are watched.'],
    };
    const { page } = renderScreen(MainView, withHelper(helper, { helper_other_account: 'bob@example.com' }), {
      helper_install: () => Promise.reject('The install script failed.\nexit 1'),
    });
    fireEvent.click(page.getByRole('button', { name: 'Repair' }));
    fireEvent.click(within(page.getByRole('dialog')).getByRole('button', { name: 'Repair' }));
    await waitFor(() => expect(page.container.querySelector('.sheet')).toBeNull());
    const lines = [...page.container.querySelectorAll('.row-stack')[0].children].map((line) => [line.className, line.textContent]);
    expect(lines).toEqual([
      ['issue bad pre', 'The install script failed.\nexit 1'],
      ['issue bad', 'The helper is not running.'],
      ['issue', 'The helper is old.'],
      ['issue', 'Social · until 17:00'],
      ['issue', 'News'],
      ['issue', 'Browsers are watched.'],
      ['issue', 'Installed for bob@example.com. Repair links it to this account.'],
    ]);
  });

  test('a broken issue is grey while the helper runs', () => {
    const issues = [{ severity: 'broken' as const, text: 'Socket not answering.', remedy: 'repair' as const }];
    const { page } = renderScreen(MainView, withHelper({ state: 'running', issues }));
    expect(page.getByText('Socket not answering.').className).toBe('issue');
  });

  test('no stacked row without issues, notes, locks or an error, even for another account', () => {
    const { page } = renderScreen(MainView, withHelper({ state: 'running' }, { helper_other_account: 'bob@example.com' }));
    expect(page.container.querySelector('.card .row-stack:not(:last-child)')).toBeNull();
    expect(page.queryByText(/Installed for/)).toBeNull();
  });

  test.each<[HelperView['state'], boolean, boolean]>([
    ['running', true, true],
    ['needs_repair', true, true],
    ['not_installed', true, false],
    ['checking', true, false],
    ['running', false, false],
  ])('state %s, installer %s: Remove helper %s', (state, installer, shown) => {
    const { page } = renderScreen(MainView, withHelper({ state }, { installer }));
    expect(page.queryByRole('button', { name: 'Remove helper' }) !== null).toBe(shown);
  });
});

describe('Notifications', () => {
  test.each<[StateView['notifications'], string, string | null]>([
    ['allowed', 'On', 'Send test'],
    ['not_asked', 'Off', 'Turn on'],
    ['denied', 'Off in System Settings', 'Open Settings'],
    ['unavailable', 'Not available in this build', null],
  ])('%s reads %s with %s', (notifications, label, button) => {
    const { page } = renderScreen(MainView, connected({ notifications }));
    const row = page.getByText('Reminders').closest('.row')!;
    expect(text(row.querySelector('.row-text span'))).toBe(label);
    expect(text(row.querySelector('button'))).toBe(button);
  });

  const resultLine = (page: ReturnType<typeof renderScreen>['page']) => {
    const lines = page.getByText('Reminders').closest('.card')!.querySelectorAll('.row-stack .issue');
    return lines.length > 1 ? [lines[1].className, lines[1].textContent] : null;
  };

  test.each<[string, StateView['notifications'], string, () => Promise<unknown>, [string, string]]>([
    ['a test sent', 'allowed', 'Send test', () => Promise.resolve(null), ['issue', 'Sent.']],
    ['a test that failed', 'allowed', 'Send test', () => Promise.reject('Notifications are off.'), ['issue bad', 'Notifications are off.']],
    ['a refused permission', 'not_asked', 'Turn on', () => Promise.reject('Not allowed.'), ['issue', 'Not allowed.']],
  ])('%s', async (_case, notifications, button, answer, line) => {
    const { page, show } = renderScreen(MainView, connected({ notifications }), {
      notifications_test: answer,
      notifications_allow: answer,
    });
    fireEvent.click(page.getByRole('button', { name: button }));
    await waitFor(() => expect(resultLine(page)).toEqual(line));
    show(connected({ notifications, email: 'other@example.com' }));
    expect(resultLine(page)).toEqual(line);
    show(connected({ notifications: 'denied' }));
    await waitFor(() => expect(resultLine(page)).toBeNull());
  });

  test('Turn on is busy while it runs and shows nothing on success', async () => {
    const answer = deferred();
    const { page } = renderScreen(MainView, connected({ notifications: 'not_asked' }), { notifications_allow: () => answer.promise });
    fireEvent.click(page.getByRole('button', { name: 'Turn on' }));
    expect((page.getByRole('button', { name: 'Turn on' }) as HTMLButtonElement).disabled).toBe(true);
    answer.resolve(null);
    await waitFor(() => expect((page.getByRole('button', { name: 'Turn on' }) as HTMLButtonElement).disabled).toBe(false));
    expect(resultLine(page)).toBeNull();
  });

  test('the next reminder, or none', () => {
    const { page, show } = renderScreen(MainView, connected());
    expect(page.getByText('No reminders coming up.').className).toBe('issue');
    show(connected({ next_reminder: { at_ms: Date.now() + 60 * 60_000, title: 'Stand-up' } }));
    expect(page.getByText(/^Next: Stand-up, /)).not.toBeNull();
  });
});

describe('the last card', () => {
  test('the switch shows only the view autostart', () => {
    const { page, show, called } = renderScreen(MainView, connected({ autostart: false }), {
      set_autostart: () => Promise.reject('Could not change the login item.'),
    });
    const box = page.getByRole('checkbox') as HTMLInputElement;
    fireEvent.click(box);
    expect(called('set_autostart')).toEqual([{ name: 'set_autostart', args: { on: true } }]);
    expect(box.checked).toBe(false);
    show(connected({ autostart: true }));
    expect(box.checked).toBe(true);
  });

  test('the version with the server note, and the commands of its buttons', () => {
    const { page, called } = renderScreen(MainView, connected({ server_note: 'http://127.0.0.1:9' }));
    expect(text(page.getByText(/^Version/))).toBe('Version 0.1.0http://127.0.0.1:9');
    fireEvent.click(page.getByRole('button', { name: 'Check for updates' }));
    fireEvent.click(page.getByRole('button', { name: 'Open Zevra' }));
    expect([...called('open_page'), ...called('open_zevra')]).toEqual([
      { name: 'open_page', args: { page: 'download' } },
      { name: 'open_zevra', args: {} },
    ]);
  });
});
