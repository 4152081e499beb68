import { Button } from '../components/Button';
import { Status } from '../components/Status';
import type { HelperAction, StateView } from '../view';
import { helperStateLabels } from './labels';

export type HelperSheet = Exclude<HelperAction, 'none'> | 'remove';

export interface BlockingProps {
  view: StateView;
  helperError: string | null;
  onAsk: (sheet: HelperSheet) => void;
}

// The blocking helper: its state, the install or repair it needs, what it
// reports, and the last failed helper command.
export function BlockingSection({ view, helperError, onAsk }: BlockingProps) {
  const { helper } = view;
  const label = helperStateLabels[helper.state];
  const action = helper.action === 'none' ? null : helper.action;
  const stacked =
    helper.issues.length > 0 || helper.notes.length > 0 || helper.locked.length > 0 || helperError !== null;
  const removable = view.installer && helper.state !== 'not_installed' && helper.state !== 'checking';

  return (
    <section>
      <h2>Blocking</h2>
      <div class="card">
        <div class="row">
          <div class="row-text">
            <Status strong status={label.status} text={view.helper_busy ? 'Working…' : label.text} />
          </div>
          {action && view.installer && (
            <Button
              kind={helper.state === 'running' ? 'plain' : 'soft'}
              busy={view.helper_busy}
              // An install needs the service; a repair is offered whatever the link.
              disabled={action === 'install' && view.link !== 'connected'}
              onClick={() => onAsk(action)}
            >
              {action === 'install' ? 'Install' : 'Repair'}
            </Button>
          )}
        </div>
        {stacked && (
          <div class="row row-stack">
            {helperError !== null && <p class="issue bad pre">{helperError}</p>}
            {helper.issues.map((issue, index) => (
              <p key={`issue${index}`} class={issue.severity === 'broken' && helper.state === 'needs_repair' ? 'issue bad' : 'issue'}>
                {issue.text}
              </p>
            ))}
            {helper.locked.map((line, index) => (
              <p key={`locked${index}`} class="issue">
                {line.until ? `${line.name} · ${line.until}` : line.name}
              </p>
            ))}
            {helper.notes.map((note, index) => (
              <p key={`note${index}`} class="issue">
                {note}
              </p>
            ))}
            {view.helper_other_account !== null && (
              <p class="issue">Installed for {view.helper_other_account}. Repair links it to this account.</p>
            )}
          </div>
        )}
      </div>
      <div class="foot">
        <span>Quitting Zevra does not stop blocking.</span>
        {removable && (
          <button type="button" class="text-btn foot-link" onClick={() => onAsk('remove')}>
            Remove helper
          </button>
        )}
      </div>
    </section>
  );
}
