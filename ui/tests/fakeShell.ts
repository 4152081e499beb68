import type { ShellInterface } from '../src/bridge';
import type { StateView } from '../src/view';

export interface Call {
  name: string;
  args: object;
}

// Stands in for the script interface the desktop shell injects: records every
// call in order and lets a test answer commands and emit `state` events.
export function fakeShell(answer: (name: string, args: object) => Promise<unknown> = () => Promise.resolve(null)) {
  const calls: Call[] = [];
  const log: string[] = [];
  const handlers = new Set<(payload: unknown) => void>();
  const shell: ShellInterface = {
    invoke(name, args) {
      calls.push({ name, args });
      log.push(`invoke ${name}`);
      return answer(name, args);
    },
    listen(event, handler) {
      log.push(`listen ${event}`);
      if (event === 'state') handlers.add(handler);
      return () => {
        log.push(`unlisten ${event}`);
        handlers.delete(handler);
      };
    },
  };
  const emitState = (view: StateView) => handlers.forEach((handler) => handler(view));
  return { shell, calls, log, handlers, emitState };
}

export function viewWith(fields: Partial<StateView>): StateView {
  return {
    link: 'signed_out',
    link_detail: null,
    notice: null,
    email: null,
    session: null,
    clock_offset_ms: 0,
    blocks: [],
    helper: { state: 'checking', issues: [], notes: [], locked: [], version: null, action: 'none' },
    helper_busy: false,
    helper_other_account: null,
    installer: false,
    notifications: 'unavailable',
    reminders_upcoming: 0,
    next_reminder: null,
    autostart: false,
    version: '0.1.0',
    web_origin: 'http://127.0.0.1:9',
    server_note: null,
    ...fields,
  };
}
