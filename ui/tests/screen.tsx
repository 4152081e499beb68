import { render } from '@testing-library/preact';
import type { ComponentType } from 'preact';
import { createBridge, type Bridge } from '../src/bridge';
import type { StateView } from '../src/view';
import { fakeShell } from './fakeShell';

export function deferred<T = unknown>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

// Renders one screen over a fake shell; `answers` gives a command's answer
// (null when not given). `show` renders the screen again with a new view.
export function renderScreen(
  Screen: ComponentType<{ view: StateView; bridge: Bridge }>,
  view: StateView,
  answers: Partial<Record<string, () => Promise<unknown>>> = {},
) {
  const fake = fakeShell((name) => answers[name]?.() ?? Promise.resolve(null));
  const bridge = createBridge(fake.shell);
  const page = render(<Screen view={view} bridge={bridge} />);
  const show = (next: StateView) => page.rerender(<Screen view={next} bridge={bridge} />);
  const called = (name: string) => fake.calls.filter((call) => call.name === name);
  return { ...fake, page, show, called };
}
