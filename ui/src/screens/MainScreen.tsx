import { useState } from 'preact/hooks';
import { fireAndForget, type Bridge } from '../bridge';
import { Button } from '../components/Button';
import { Mark } from '../components/Mark';
import { Status } from '../components/Status';
import type { StateView } from '../view';
import { BlockingSection, type HelperSheet } from './BlockingSection';
import { ConfirmSheet, type Asking } from './ConfirmSheet';
import { linkLabels } from './labels';
import { NotificationsSection } from './NotificationsSection';
import { NowSection } from './NowSection';

export interface MainProps {
  view: StateView;
  bridge: Bridge;
}

// The main screen, shown while an account is signed in.
export function MainView({ view, bridge }: MainProps) {
  const [asking, setAsking] = useState<Asking | null>(null);
  const [helperError, setHelperError] = useState<string | null>(null);
  const link = linkLabels[view.link];

  const askHelper = (sheet: HelperSheet) => {
    setHelperError(null);
    setAsking(sheet);
  };

  return (
    <main class="main">
      <header class="account">
        <Mark size={34} />
        <div class="account-text">
          <strong>Zevra</strong>
          <span title={view.email ?? ''}>{view.email ?? ''}</span>
        </div>
        <Status status={link.status} text={link.text} />
      </header>
      {view.link === 'not_connected' && view.link_detail && <p class="under-header">{view.link_detail}</p>}
      <Button kind="primary" wide onClick={() => fireAndForget(bridge.openZevra())}>
        Open Zevra
      </Button>
      <NowSection view={view} />
      <BlockingSection view={view} helperError={helperError} onAsk={askHelper} />
      <NotificationsSection view={view} bridge={bridge} />
      <section>
        <div class="card">
          <label class="row row-click">
            Open at login
            <input
              type="checkbox"
              class="switch"
              checked={view.autostart}
              onChange={(event) => {
                fireAndForget(bridge.setAutostart(event.currentTarget.checked));
                // The switch shows the view's value: it moves when the next view says so.
                event.currentTarget.checked = view.autostart;
              }}
            />
          </label>
          <div class="row">
            <div>
              Version {view.version}
              {view.server_note !== null && <span class="server-note">{view.server_note}</span>}
            </div>
            <Button onClick={() => fireAndForget(bridge.openPage('download'))}>Check for updates</Button>
          </div>
        </div>
        <div class="foot foot-center">
          <button type="button" class="text-btn" onClick={() => setAsking('signout')}>
            Sign out
          </button>
        </div>
      </section>
      {asking && (
        <ConfirmSheet
          key={asking}
          asking={asking}
          bridge={bridge}
          onClose={() => setAsking(null)}
          onHelperError={setHelperError}
        />
      )}
    </main>
  );
}
