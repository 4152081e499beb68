import { useLayoutEffect, useRef } from 'preact/hooks';
import { ClockFace } from '../clockFace';
import { useEverySecond } from '../useEverySecond';
import type { SessionView, StateView } from '../view';

// The running focus session with its clock, and the blocklists in force.
export function NowSection({ view }: { view: StateView }) {
  const { session, blocks } = view;
  return (
    <section>
      <h2>Now</h2>
      <div class="card">
        {session ? (
          <div class="row">
            <div class="row-text">
              <strong>{session.title}</strong>
              <span>Focus session</span>
            </div>
            <SessionClock session={session} offsetMs={view.clock_offset_ms} />
          </div>
        ) : (
          <div class="row">
            <span class="muted">No focus session.</span>
          </div>
        )}
        {blocks.length > 0 && (
          <div class="row row-top">
            <span class="row-label">Blocklists</span>
            <ul class="blocklists">
              {blocks.map((block, index) => (
                <li key={index}>
                  {block.name}
                  {block.locked && <em>Locked</em>}
                </li>
              ))}
            </ul>
          </div>
        )}
      </div>
    </section>
  );
}

// The session's clock, on the service's time. Drawn by its face rather than
// rendered, so a tick leaves the web view nothing to collect; it is drawn
// again on every render (a new session, offset or a window shown again) and
// every second while the session runs.
function SessionClock({ session, offsetMs }: { session: SessionView; offsetMs: number }) {
  const element = useRef<HTMLSpanElement>(null);
  const face = useRef<ClockFace | null>(null);
  const draw = () => {
    face.current ??= new ClockFace(element.current!);
    face.current.show(session, Date.now() + offsetMs);
  };
  useLayoutEffect(draw);
  useEverySecond(session.paused_at_ms === null, draw);
  return <span class="timer" ref={element} />;
}
