import { cleanup, fireEvent, waitFor, within } from '@testing-library/preact';
import { afterEach, describe, expect, test } from 'vitest';
import { MainView } from '../src/screens/MainScreen';
import type { HelperView, StateView } from '../src/view';
import { viewWith } from './fakeShell';
import { deferred, renderScreen } from './screen';

afterEach(cleanup);

// The main screen with an installed helper, so every sheet can be opened.
function mainWith(helper: Partial<HelperView>, answers: Parameters<typeof renderScreen>[2] = {}) {
  const view: StateView = viewWith({
    link: 'connected',
    installer: true,
    helper: { ...viewWith({}).helper, ...helper },
  });
  const screen = renderScreen(MainView, view, answers);
  const sheet = () => screen.page.queryByRole('dialog');
  const inSheet = () => within(screen.page.getByRole('dialog'));
  const errorLine = () => screen.page.container.querySelector('.issue.bad.pre')?.textContent ?? null;
  return { ...screen, sheet, inSheet, errorLine };
}

const opening: Record<string, [Partial<HelperView>, string]> = {
  install: [{ state: 'not_installed', action: 'install' }, 'Install'],
  repair: [{ state: 'needs_repair', action: 'repair' }, 'Repair'],
  remove: [{ state: 'running', action: 'none' }, 'Remove helper'],
};

describe('helper sheets', () => {
  test.each<[string, string, string, string, string, string]>([
    ['install', 'Install the blocking helper', 'The helper quits blocked apps.', 'btn btn-primary', 'install', 'helper_install'],
    ['repair', 'Repair the blocking helper', 'Reinstalls the helper', 'btn btn-primary', 'install', 'helper_install'],
    ['remove', 'Remove the blocking helper', 'Apps and other browsers', 'btn btn-danger', 'remove', 'helper_remove'],
  ])('%s: %s', async (asking, title, body, confirmClass, commandAction, command) => {
    const running = deferred();
    const [helper, opener] = opening[asking];
    const { page, inSheet, sheet, called } = mainWith(helper, {
      helper_command: () => Promise.resolve(`sudo zevra-helper ${commandAction}`),
      [command]: () => running.promise,
    });
    fireEvent.click(page.getByRole('button', { name: opener }));
    expect(page.getByRole('dialog', { name: title }).querySelector('p')!.textContent).toContain(body);

    fireEvent.click(inSheet().getByRole('button', { name: 'Show the command' }));
    await waitFor(() => expect(sheet()!.querySelector('pre.command')?.textContent).toBe(`sudo zevra-helper ${commandAction}`));
    expect(called('helper_command')).toEqual([{ name: 'helper_command', args: { action: commandAction } }]);

    const confirm = sheet()!.querySelector('.sheet-actions')!.lastElementChild as HTMLButtonElement;
    expect(confirm.className).toBe(confirmClass);
    fireEvent.click(confirm);
    expect(called(command)).toEqual([{ name: command, args: {} }]);
    expect([confirm.textContent, confirm.disabled]).toEqual(['Waiting for macOS…', true]);
    expect((inSheet().getByRole('button', { name: 'Cancel' }) as HTMLButtonElement).disabled).toBe(false);

    running.resolve(null);
    await waitFor(() => expect(sheet()).toBeNull());
  });

  test('a failure to give the command shows in its place', async () => {
    const { page, inSheet, sheet } = mainWith(opening.install[0], { helper_command: () => Promise.reject('No install script.') });
    fireEvent.click(page.getByRole('button', { name: 'Install' }));
    fireEvent.click(inSheet().getByRole('button', { name: 'Show the command' }));
    await waitFor(() => expect(sheet()!.querySelector('pre.command')?.textContent).toBe('No install script.'));
  });

  test.each<[string, string | null]>([
    ['The administrator script failed.', 'The administrator script failed.'],
    ['Cancelled by the user.', null],
  ])('a failure %s goes to the Blocking card as %s', async (failure, shown) => {
    const { page, inSheet, sheet, errorLine } = mainWith(opening.install[0], { helper_install: () => Promise.reject(failure) });
    fireEvent.click(page.getByRole('button', { name: 'Install' }));
    fireEvent.click(inSheet().getByRole('button', { name: 'Install' }));
    await waitFor(() => expect(sheet()).toBeNull());
    expect(errorLine()).toBe(shown);
  });

  test('Escape while the install runs closes the sheet; its later failure still shows, and a new click clears it', async () => {
    const running = deferred();
    const { page, inSheet, sheet, errorLine } = mainWith(opening.install[0], { helper_install: () => running.promise });
    fireEvent.click(page.getByRole('button', { name: 'Install' }));
    fireEvent.click(inSheet().getByRole('button', { name: 'Install' }));
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(sheet()).toBeNull();

    running.reject('The administrator script failed.');
    await waitFor(() => expect(errorLine()).toBe('The administrator script failed.'));
    fireEvent.click(page.getByRole('button', { name: 'Install' }));
    expect(errorLine()).toBeNull();
  });

  test('a step that ends after its sheet was closed does not close the next sheet', async () => {
    const running = deferred();
    const { page, inSheet, sheet } = mainWith({ state: 'needs_repair', action: 'repair' }, { helper_install: () => running.promise });
    fireEvent.click(page.getByRole('button', { name: 'Repair' }));
    fireEvent.click(inSheet().getByRole('button', { name: 'Repair' }));
    fireEvent.click(inSheet().getByRole('button', { name: 'Cancel' }));
    fireEvent.click(page.getByRole('button', { name: 'Remove helper' }));
    running.resolve(null);
    await new Promise((done) => setTimeout(done, 0));
    expect(sheet()).toBe(page.getByRole('dialog', { name: 'Remove the blocking helper' }));
  });
});

describe('sign-out sheet', () => {
  const short = 'Reminders stop on this Mac.';
  const long = 'Reminders stop on this Mac. Blocking stays on: the helper keeps following this account until you remove it.';

  test.each<[string, () => Promise<unknown>, string]>([
    ['keeps the helper', () => Promise.resolve(true), long],
    ['does not', () => Promise.resolve(false), short],
    ['cannot tell', () => Promise.reject('No settings.'), short],
  ])('the body when the helper %s', async (_case, keeps, body) => {
    const { page, called } = mainWith({ state: 'running' }, { sign_out_keeps_helper: keeps });
    fireEvent.click(page.getByRole('button', { name: 'Sign out' }));
    const dialog = page.getByRole('dialog', { name: 'Sign out of Zevra?' });
    await waitFor(() => expect(called('sign_out_keeps_helper')).toHaveLength(1));
    await waitFor(() => expect(dialog.querySelector('p')!.textContent).toBe(body));
    expect(dialog.querySelector('.link')).toBeNull();
  });

  test('confirming signs out, stays labelled Sign out while busy, and drops a failure', async () => {
    const running = deferred();
    const { page, inSheet, sheet, called, errorLine } = mainWith({ state: 'running' }, { sign_out: () => running.promise });
    fireEvent.click(page.getByRole('button', { name: 'Sign out' }));
    const confirm = inSheet().getByRole('button', { name: 'Sign out' }) as HTMLButtonElement;
    fireEvent.click(confirm);
    expect(called('sign_out')).toEqual([{ name: 'sign_out', args: {} }]);
    expect([confirm.textContent, confirm.disabled, confirm.className]).toEqual(['Sign out', true, 'btn btn-primary']);
    running.reject('Could not remove the keyring item.');
    await waitFor(() => expect(sheet()).toBeNull());
    expect(errorLine()).toBeNull();
  });

  test('a press on the backdrop closes it', () => {
    const { page, sheet } = mainWith({ state: 'running' });
    fireEvent.click(page.getByRole('button', { name: 'Sign out' }));
    fireEvent.mouseDown(page.container.querySelector('.scrim')!);
    expect(sheet()).toBeNull();
  });
});
