import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import { fireAndForget, getBridge, type Bridge } from './bridge';
import { localeUsesHour12 } from './format';
import { MainView } from './screens/MainScreen';
import { SignInView } from './screens/SignIn';
import type { StateView } from './view';

export function App() {
  const [bridge, setBridge] = useState<Bridge | null>(null);
  const [view, setView] = useState<StateView | null>(null);
  const readySent = useRef(false);

  // Started right after the first render, not in an effect: effects wait for an
  // animation frame, and the window stays hidden, drawing no frames, until the
  // page has its first view.
  useLayoutEffect(() => {
    let gone = false;
    let unsubscribe: (() => void) | undefined;
    (async () => {
      const found = await getBridge();
      if (gone) return;
      setBridge(found);
      try {
        // Subscribe first, so that no change published meanwhile is missed.
        unsubscribe = await found.onState(setView);
      } catch {
        return; // no shell: the page stays blank
      }
      if (gone) {
        unsubscribe();
        return;
      }
      try {
        const current = await found.getState();
        if (!gone) setView(current);
      } catch {
        // The next `state` event brings a view.
      }
    })();
    return () => {
      gone = true;
      unsubscribe?.();
    };
  }, []);

  // The window is shown when `ready` arrives, so it goes once the first view
  // is on screen. A hidden web view never runs animation frames, so the call
  // is queued as a task after this render instead.
  useLayoutEffect(() => {
    if (!view || !bridge || readySent.current) return;
    readySent.current = true;
    const hour12 = localeUsesHour12();
    setTimeout(() => fireAndForget(bridge.ready(hour12)), 0);
  });

  return (
    <>
      <div class="titlebar" data-drag-region="" />
      {screenFor(bridge, view)}
    </>
  );
}

function screenFor(bridge: Bridge | null, view: StateView | null) {
  if (!bridge || !view || view.link === 'starting') return <main class="signin" />;
  if (view.link === 'signed_out') return <SignInView view={view} bridge={bridge} />;
  return <MainView view={view} bridge={bridge} />;
}
