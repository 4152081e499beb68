import type { StatusClass } from '../components/Status';
import type { HelperState, LinkState, NotificationPermission } from '../view';

interface StatusLabel {
  text: string;
  status: StatusClass;
}

// The header's status pill for each link state.
export const linkLabels: Record<LinkState, StatusLabel> = {
  starting: { text: 'Connecting…', status: 'wait' },
  connecting: { text: 'Connecting…', status: 'wait' },
  connected: { text: 'Connected', status: 'ok' },
  not_connected: { text: 'Not connected', status: 'off' },
  signed_out: { text: 'Not connected', status: 'wait' },
};

// The Blocking card's status line for each helper state.
export const helperStateLabels: Record<HelperState, StatusLabel> = {
  checking: { text: 'Checking…', status: 'wait' },
  not_installed: { text: 'Not installed', status: 'off' },
  needs_repair: { text: 'Needs repair', status: 'bad' },
  running: { text: 'Installed and running', status: 'ok' },
};

// What the Notifications card says under "Reminders", and the button it offers.
export const notificationLabels: Record<NotificationPermission, { text: string; button: string | null }> = {
  allowed: { text: 'On', button: 'Send test' },
  not_asked: { text: 'Off', button: 'Turn on' },
  denied: { text: 'Off in System Settings', button: 'Open Settings' },
  unavailable: { text: 'Not available in this build', button: null },
};
