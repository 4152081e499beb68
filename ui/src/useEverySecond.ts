import { useEffect, useRef } from 'preact/hooks';
import { usePageVisible } from './usePageVisible';

// Calls `tick` every second while `active` and the page is on screen. A hidden
// window shows nothing that ticks, so the page then sleeps; the component
// re-renders when it is shown again and can catch up at once.
export function useEverySecond(active: boolean, tick: () => void): void {
  const ticking = usePageVisible() && active;
  const latest = useRef(tick);
  latest.current = tick;
  useEffect(() => {
    if (!ticking) return;
    const timer = setInterval(() => latest.current(), 1000);
    return () => clearInterval(timer);
  }, [ticking]);
}
