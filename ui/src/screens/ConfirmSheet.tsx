import { useEffect, useRef, useState } from 'preact/hooks';
import type { Bridge } from '../bridge';
import { Button } from '../components/Button';
import { Modal } from '../components/Modal';
import { errorText } from '../errorText';
import type { HelperSheet } from './BlockingSection';

export type Asking = HelperSheet | 'signout';

export interface ConfirmSheetProps {
  asking: Asking;
  bridge: Bridge;
  onClose: () => void;
  onHelperError: (text: string) => void;
}

const sheetTexts: Record<HelperSheet, { title: string; body: string; confirm: string; kind: 'primary' | 'danger' }> = {
  install: {
    title: 'Install the blocking helper',
    body: 'The helper quits blocked apps. While a locked blocklist is on, it also closes browsers that are not running the Zevra extension. macOS will ask for your password.',
    confirm: 'Install',
    kind: 'primary',
  },
  repair: {
    title: 'Repair the blocking helper',
    body: 'Reinstalls the helper and links it to this account. macOS will ask for your password.',
    confirm: 'Repair',
    kind: 'primary',
  },
  remove: {
    title: 'Remove the blocking helper',
    body: 'Apps and other browsers will no longer be blocked on this Mac. It cannot be removed while a locked blocklist is on. macOS will ask for your password.',
    confirm: 'Remove',
    kind: 'danger',
  },
};

// Asks before a step that changes the machine or the sign-in, runs it when
// confirmed and closes when it has ended. Cancel, Escape or a press on the
// backdrop close it at once, also while the step runs: the step goes on, and
// a helper failure still reaches the Blocking card.
export function ConfirmSheet({ asking, bridge, onClose, onHelperError }: ConfirmSheetProps) {
  const [confirming, setConfirming] = useState(false);
  const shown = useRef(true);
  useEffect(
    () => () => {
      shown.current = false;
    },
    [],
  );

  const confirm = async (run: () => Promise<unknown>, reportFailure: (text: string) => void) => {
    setConfirming(true);
    try {
      await run();
    } catch (failure) {
      reportFailure(errorText(failure));
    }
    // Closed meanwhile: the owner may already show another sheet.
    if (shown.current) onClose();
  };

  if (asking === 'signout') {
    return (
      <SignOutSheet
        bridge={bridge}
        confirming={confirming}
        onClose={onClose}
        // A failed sign-out is dropped: the next view tells what happened.
        onConfirm={() => confirm(bridge.signOut, () => {})}
      />
    );
  }

  const texts = sheetTexts[asking];
  const step = asking === 'remove' ? bridge.helperRemove : bridge.helperInstall;
  return (
    <Modal title={texts.title} onClose={onClose}>
      <p>{texts.body}</p>
      <HelperCommand bridge={bridge} action={asking === 'remove' ? 'remove' : 'install'} />
      <div class="sheet-actions">
        <Button onClick={onClose}>Cancel</Button>
        <Button
          kind={texts.kind}
          busy={confirming}
          onClick={() =>
            confirm(step, (text) => {
              // The user dismissed the password prompt: nothing to show.
              if (!text.startsWith('Cancelled')) onHelperError(text);
            })
          }
        >
          {confirming ? 'Waiting for macOS…' : texts.confirm}
        </Button>
      </div>
    </Modal>
  );
}

// "Show the command", then the command line (or why it could not be had).
function HelperCommand({ bridge, action }: { bridge: Bridge; action: 'install' | 'remove' }) {
  const [commandText, setCommandText] = useState<string | null>(null);
  const show = async () => {
    try {
      setCommandText(await bridge.helperCommand(action));
    } catch (failure) {
      setCommandText(errorText(failure));
    }
  };
  if (commandText === null) {
    return (
      <button type="button" class="link" onClick={show}>
        Show the command
      </button>
    );
  }
  return <pre class="command">{commandText}</pre>;
}

interface SignOutSheetProps {
  bridge: Bridge;
  confirming: boolean;
  onClose: () => void;
  onConfirm: () => void;
}

function SignOutSheet({ bridge, confirming, onClose, onConfirm }: SignOutSheetProps) {
  const [keepsHelper, setKeepsHelper] = useState(false);
  useEffect(() => {
    let open = true;
    bridge.signOutKeepsHelper().then(
      (keeps) => open && setKeepsHelper(keeps === true),
      () => {}, // the short text stays
    );
    return () => {
      open = false;
    };
  }, [bridge]);

  return (
    <Modal title="Sign out of Zevra?" onClose={onClose}>
      <p>
        {keepsHelper
          ? 'Reminders stop on this Mac. Blocking stays on: the helper keeps following this account until you remove it.'
          : 'Reminders stop on this Mac.'}
      </p>
      <div class="sheet-actions">
        <Button onClick={onClose}>Cancel</Button>
        <Button kind="primary" busy={confirming} onClick={onConfirm}>
          Sign out
        </Button>
      </div>
    </Modal>
  );
}
