import { useEffect, useState } from 'preact/hooks';
import { usePageVisible } from './usePageVisible';

// The current time in milliseconds, renewed every second while active and
// the page is on screen; otherwise it keeps the last value it had. A hidden
// window shows no clock, so the page then sleeps instead of redrawing it,
// and catches up at once when shown again.
export function useClock(active: boolean): number {
  const ticking = usePageVisible() && active;
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (!ticking) return;
    setNow(Date.now());
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, [ticking]);
  return now;
}
