import { useLayoutEffect, useState } from 'preact/hooks';
import { fireAndForget, type Bridge } from '../bridge';
import { Button } from '../components/Button';
import { errorText } from '../errorText';
import { formatReminderTime } from '../format';
import type { StateView } from '../view';
import { notificationLabels } from './labels';

interface NotifyMsg {
  text: string;
  bad: boolean;
}

// Reminder notifications: whether they may be shown, the next one, and the
// result of the last "Turn on" or "Send test".
export function NotificationsSection({ view, bridge }: { view: StateView; bridge: Bridge }) {
  const [notifyMsg, setNotifyMsg] = useState<NotifyMsg | null>(null);
  const [notifyBusy, setNotifyBusy] = useState(false);
  const permission = view.notifications;
  const label = notificationLabels[permission];

  // A new permission makes the last result stale.
  useLayoutEffect(() => setNotifyMsg(null), [permission]);

  const run = async (command: () => Promise<unknown>, done: string | null, failureIsBad: boolean) => {
    setNotifyBusy(true);
    setNotifyMsg(null);
    try {
      await command();
      if (done !== null) setNotifyMsg({ text: done, bad: false });
    } catch (failure) {
      setNotifyMsg({ text: errorText(failure), bad: failureIsBad });
    }
    setNotifyBusy(false);
  };

  return (
    <section>
      <h2>Notifications</h2>
      <div class="card">
        <div class="row">
          <div class="row-text">
            <strong>Reminders</strong>
            <span>{label.text}</span>
          </div>
          {permission === 'not_asked' && (
            <Button kind="soft" busy={notifyBusy} onClick={() => run(bridge.notificationsAllow, null, false)}>
              {label.button}
            </Button>
          )}
          {permission === 'denied' && (
            <Button onClick={() => fireAndForget(bridge.openPage('notification_settings'))}>{label.button}</Button>
          )}
          {permission === 'allowed' && (
            <Button busy={notifyBusy} onClick={() => run(bridge.notificationsTest, 'Sent.', true)}>
              {label.button}
            </Button>
          )}
        </div>
        <div class="row row-stack">
          <p class="issue">
            {view.next_reminder
              ? `Next: ${view.next_reminder.title}, ${formatReminderTime(view.next_reminder.at_ms)}`
              : 'No reminders coming up.'}
          </p>
          {notifyMsg && <p class={notifyMsg.bad ? 'issue bad' : 'issue'}>{notifyMsg.text}</p>}
        </div>
      </div>
    </section>
  );
}
