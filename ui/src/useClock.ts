import { useEffect, useState } from 'preact/hooks';

// The current time in milliseconds, renewed every second while active; when
// inactive it keeps the last value it had.
export function useClock(active: boolean): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (!active) return;
    setNow(Date.now());
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, [active]);
  return now;
}
