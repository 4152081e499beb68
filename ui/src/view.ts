// The StateView as the native side sends it: the `state` event's payload and
// the `get_state` answer. The page only reads it.

export type LinkState = 'starting' | 'signed_out' | 'connecting' | 'connected' | 'not_connected';
export type HelperState = 'checking' | 'not_installed' | 'needs_repair' | 'running';
export type NotificationPermission = 'unavailable' | 'not_asked' | 'denied' | 'allowed';
export type HelperAction = 'install' | 'repair' | 'none';

export interface SessionView {
  title: string;
  started_at_ms: number;
  planned_min: number;
  paused_ms: number;
  paused_at_ms: number | null;
}

export interface HelperIssue {
  severity: 'broken' | 'degraded';
  text: string;
  remedy: HelperAction;
}

export interface LockedLine {
  name: string;
  until: string;
}

export interface HelperView {
  state: HelperState;
  issues: HelperIssue[];
  notes: string[];
  locked: LockedLine[];
  version: string | null;
  action: HelperAction;
}

export interface BlockLine {
  name: string;
  locked: boolean;
}

export interface NextReminder {
  at_ms: number;
  title: string;
}

export interface StateView {
  link: LinkState;
  link_detail: string | null;
  notice: string | null;
  email: string | null;
  session: SessionView | null;
  clock_offset_ms: number;
  blocks: BlockLine[];
  helper: HelperView;
  helper_busy: boolean;
  helper_other_account: string | null;
  installer: boolean;
  notifications: NotificationPermission;
  reminders_upcoming: number;
  next_reminder: NextReminder | null;
  autostart: boolean;
  version: string;
  web_origin: string;
  server_note: string | null;
}
