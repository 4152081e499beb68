import { describe, expect, test } from 'vitest';
import { createBridge, type Bridge } from '../src/bridge';
import { fakeShell, viewWith } from './fakeShell';

describe('bridge commands', () => {
  test.each<[string, (bridge: Bridge) => Promise<unknown>, string, object]>([
    ['getState', (b) => b.getState(), 'get_state', {}],
    ['ready', (b) => b.ready(true), 'ready', { hour12: true }],
    ['signIn', (b) => b.signIn('ann@example.com', ' p w '), 'sign_in', { email: 'ann@example.com', password: ' p w ' }],
    ['signInBrowser', (b) => b.signInBrowser(), 'sign_in_browser', {}],
    ['cancelBrowserSignIn', (b) => b.cancelBrowserSignIn(), 'cancel_browser_sign_in', {}],
    ['signOut', (b) => b.signOut(), 'sign_out', {}],
    ['signOutKeepsHelper', (b) => b.signOutKeepsHelper(), 'sign_out_keeps_helper', {}],
    ['openZevra', (b) => b.openZevra(), 'open_zevra', {}],
    ['openPage', (b) => b.openPage('notification_settings'), 'open_page', { page: 'notification_settings' }],
    ['refresh', (b) => b.refresh(), 'refresh', {}],
    ['helperCommand', (b) => b.helperCommand('remove'), 'helper_command', { action: 'remove' }],
    ['helperInstall', (b) => b.helperInstall(), 'helper_install', {}],
    ['helperRemove', (b) => b.helperRemove(), 'helper_remove', {}],
    ['notificationsAllow', (b) => b.notificationsAllow(), 'notifications_allow', {}],
    ['notificationsTest', (b) => b.notificationsTest(), 'notifications_test', {}],
    ['setAutostart', (b) => b.setAutostart(false), 'set_autostart', { on: false }],
  ])('%s invokes %s', async (_method, use, command, args) => {
    const { shell, calls } = fakeShell(() => Promise.resolve('answer'));
    await expect(use(createBridge(shell))).resolves.toBe('answer');
    expect(calls).toEqual([{ name: command, args }]);
  });

  test('a failure text comes back as the rejection', async () => {
    const { shell } = fakeShell(() => Promise.reject('Wrong email or password.'));
    await expect(createBridge(shell).signIn('a', 'b')).rejects.toBe('Wrong email or password.');
  });
});

describe('bridge subscription', () => {
  test('onState delivers each state payload until it is ended', async () => {
    const { shell, log, emitState } = fakeShell();
    const seen: string[] = [];
    const stop = await createBridge(shell).onState((view) => seen.push(view.link));
    emitState(viewWith({ link: 'connecting' }));
    emitState(viewWith({ link: 'connected' }));
    stop();
    emitState(viewWith({ link: 'signed_out' }));
    expect(seen).toEqual(['connecting', 'connected']);
    expect(log).toEqual(['listen state', 'unlisten state']);
  });
});

describe('bridge without the desktop shell', () => {
  test('the subscription and every command fail', async () => {
    const bridge = createBridge(undefined);
    await expect(bridge.onState(() => {})).rejects.toBeTypeOf('string');
    await expect(bridge.getState()).rejects.toBeTypeOf('string');
    await expect(bridge.setAutostart(true)).rejects.toBeTypeOf('string');
  });
});
