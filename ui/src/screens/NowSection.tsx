import { formatSessionClock } from '../format';
import { useClock } from '../useClock';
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

// The session's clock, on the service's time. The only part of the window
// that changes every second, so each tick redraws this text alone and leaves
// the web view as little as possible to collect; a paused clock does not tick.
function SessionClock({ session, offsetMs }: { session: SessionView; offsetMs: number }) {
  const now = useClock(session.paused_at_ms === null) + offsetMs;
  return <span class="timer">{formatSessionClock(session, now)}</span>;
}
