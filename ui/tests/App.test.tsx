import { cleanup, render, waitFor } from '@testing-library/preact';
import { render as preactRender } from 'preact';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { App } from '../src/App';
import type { StateView } from '../src/view';
import { fakeShell, viewWith } from './fakeShell';
import { deferred } from './screen';

// Mounts App over a fake shell whose get_state answer the test controls.
function mountWithShell(answers: Partial<Record<string, () => Promise<unknown>>> = {}) {
  const getState = deferred<StateView>();
  const fake = fakeShell((name) => answers[name]?.() ?? (name === 'get_state' ? getState.promise : Promise.resolve(null)));
  window.__ZEVRA_BRIDGE__ = fake.shell;
  const page = render(<App />);
  const screen = () => page.container.querySelector('main')?.className;
  const readyCalls = () => fake.calls.filter((call) => call.name === 'ready');
  return { ...fake, getState, page, screen, readyCalls };
}

// Lets queued tasks (the ready report) run.
const settle = () => new Promise((done) => setTimeout(done, 10));

afterEach(() => {
  cleanup();
  delete window.__ZEVRA_BRIDGE__;
});

describe('App start', () => {
  test('subscribes before it asks for the view', async () => {
    const { log } = mountWithShell();
    await waitFor(() => expect(log).toContain('invoke get_state'));
    expect(log.slice(0, 2)).toEqual(['listen state', 'invoke get_state']);
  });

  test('asks for the view without waiting for an animation frame', async () => {
    // A hidden window draws no frames; nor do the fallback timers run here.
    vi.useFakeTimers();
    vi.spyOn(window, 'requestAnimationFrame').mockImplementation(() => 0);
    const fake = fakeShell(() => new Promise(() => {}));
    window.__ZEVRA_BRIDGE__ = fake.shell;
    const root = document.createElement('div');
    try {
      preactRender(<App />, root);
      for (let turn = 0; turn < 10; turn++) await Promise.resolve();
      expect(fake.log).toEqual(['listen state', 'invoke get_state']);
    } finally {
      preactRender(null, root);
      vi.restoreAllMocks();
      vi.useRealTimers();
    }
  });

  test('the drag strip is always there, and the page is blank until a view arrives', async () => {
    const { page, screen, log, getState } = mountWithShell();
    const strip = page.container.firstElementChild!;
    expect(strip.className).toBe('titlebar');
    expect(strip.hasAttribute('data-drag-region')).toBe(true);
    await waitFor(() => expect(log).toContain('invoke get_state'));
    expect(screen()).toBe('signin');
    expect(page.container.querySelector('main')!.childElementCount).toBe(0);

    getState.resolve(viewWith({ link: 'connected' }));
    await waitFor(() => expect(screen()).toBe('main'));
  });

  test('without the desktop shell the page stays blank under its drag strip', async () => {
    const page = render(<App />);
    await settle();
    expect(page.container.querySelector('.titlebar')).not.toBeNull();
    expect(page.container.querySelector('main')!.className).toBe('signin');
  });

  test('a failing subscription means no get_state', async () => {
    const fake = fakeShell();
    fake.shell.listen = () => {
      throw new Error('listening refused');
    };
    window.__ZEVRA_BRIDGE__ = fake.shell;
    render(<App />);
    await settle();
    expect(fake.calls).toEqual([]);
  });

  test('a failing get_state leaves the page blank until a state event', async () => {
    const { getState, emitState, screen, readyCalls } = mountWithShell();
    getState.reject('The app is not ready.');
    await settle();
    expect(screen()).toBe('signin');
    expect(readyCalls()).toEqual([]);

    emitState(viewWith({ link: 'connecting' }));
    await waitFor(() => expect(screen()).toBe('main'));
  });

  test('taking App down ends the subscription', async () => {
    const { page, log, handlers } = mountWithShell();
    await waitFor(() => expect(log).toContain('invoke get_state'));
    page.unmount();
    expect(log).toContain('unlisten state');
    expect(handlers.size).toBe(0);
  });
});

describe('views', () => {
  test('each state event replaces the view whole and picks the screen', async () => {
    const { getState, emitState, screen } = mountWithShell();
    getState.resolve(viewWith({ link: 'signed_out' }));
    await waitFor(() => expect(screen()).toBe('signin'));
    for (const [link, shown] of [
      ['connected', 'main'],
      ['signed_out', 'signin'],
      ['not_connected', 'main'],
      ['starting', 'signin'],
      ['connecting', 'main'],
    ] as const) {
      emitState(viewWith({ link }));
      await waitFor(() => expect(screen()).toBe(shown));
    }
  });

  test('the get_state answer replaces a state event that came before it', async () => {
    const { getState, emitState, screen, log } = mountWithShell();
    await waitFor(() => expect(log).toContain('invoke get_state'));
    emitState(viewWith({ link: 'connected' }));
    await waitFor(() => expect(screen()).toBe('main'));
    getState.resolve(viewWith({ link: 'signed_out' }));
    await waitFor(() => expect(screen()).toBe('signin'));
  });
});

describe('ready', () => {
  test('is sent once, with the locale hour12, after the first view', async () => {
    const { getState, emitState, readyCalls, log } = mountWithShell();
    await waitFor(() => expect(log).toContain('invoke get_state'));
    await settle();
    expect(readyCalls()).toEqual([]);

    getState.resolve(viewWith({ link: 'starting' }));
    await waitFor(() => expect(readyCalls()).toEqual([{ name: 'ready', args: { hour12: true } }]));

    emitState(viewWith({ link: 'signed_out' }));
    emitState(viewWith({ link: 'connected' }));
    await settle();
    expect(readyCalls()).toHaveLength(1);
  });

  test('does not wait for an animation frame', async () => {
    vi.spyOn(window, 'requestAnimationFrame').mockImplementation(() => 0);
    try {
      const { getState, readyCalls } = mountWithShell();
      getState.resolve(viewWith({ link: 'connected' }));
      await waitFor(() => expect(readyCalls()).toHaveLength(1));
    } finally {
      vi.restoreAllMocks();
    }
  });

  test('a failing ready is dropped', async () => {
    const { getState, readyCalls } = mountWithShell({ ready: () => Promise.reject('no window') });
    getState.resolve(viewWith({ link: 'connected' }));
    await waitFor(() => expect(readyCalls()).toHaveLength(1));
    await settle();
  });
});
