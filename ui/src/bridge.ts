import type { StateView } from './view';

// The script interface that the desktop shell injects before the page's own
// scripts run. `invoke` rejects with the command's failure text.
export interface ShellInterface {
  invoke(name: string, args: object): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): () => void;
}

declare global {
  interface Window {
    __ZEVRA_BRIDGE__?: ShellInterface;
  }
}

export type OpenablePage = 'reset' | 'signup' | 'download' | 'notification_settings';
export type HelperStep = 'install' | 'remove';

const NO_SHELL = 'The desktop shell is not available.';

// One method per application command, plus the view subscription.
export function createBridge(shell: ShellInterface | undefined) {
  const call = <T = unknown>(name: string, args: object = {}): Promise<T> =>
    shell ? (shell.invoke(name, args) as Promise<T>) : Promise.reject(NO_SHELL);

  return {
    getState: () => call<StateView>('get_state'),
    onState: async (callback: (view: StateView) => void): Promise<() => void> => {
      if (!shell) throw NO_SHELL;
      return shell.listen('state', (payload) => callback(payload as StateView));
    },
    ready: (hour12: boolean) => call('ready', { hour12 }),
    signIn: (email: string, password: string) => call('sign_in', { email, password }),
    signInBrowser: () => call('sign_in_browser'),
    cancelBrowserSignIn: () => call('cancel_browser_sign_in'),
    signOut: () => call('sign_out'),
    signOutKeepsHelper: () => call<boolean>('sign_out_keeps_helper'),
    openZevra: () => call('open_zevra'),
    openPage: (page: OpenablePage) => call('open_page', { page }),
    refresh: () => call('refresh'),
    helperCommand: (action: HelperStep) => call<string>('helper_command', { action }),
    helperInstall: () => call('helper_install'),
    helperRemove: () => call('helper_remove'),
    notificationsAllow: () => call('notifications_allow'),
    notificationsTest: () => call('notifications_test'),
    setAutostart: (on: boolean) => call('set_autostart', { on }),
  };
}

export type Bridge = ReturnType<typeof createBridge>;

export async function getBridge(): Promise<Bridge> {
  return createBridge(window.__ZEVRA_BRIDGE__);
}

// Starts a call whose result the page does not use; its failure is dropped.
export function fireAndForget(call: Promise<unknown>): void {
  call.catch(() => {});
}
