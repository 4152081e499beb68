import { formatSessionClock } from '../format';
import { useClock } from '../useClock';
import type { StateView } from '../view';

// The running focus session with its clock, and the blocklists in force.
export function NowSection({ view }: { view: StateView }) {
  const { session, blocks } = view;
  // The clock runs only while there is a session, on the service's time.
  const now = useClock(session !== null) + view.clock_offset_ms;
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
            <span class="timer">{formatSessionClock(session, now)}</span>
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
