import type { Bridge } from '../bridge';
import type { StateView } from '../view';

export interface SignInProps {
  view: StateView;
  bridge: Bridge;
}

// The sign-in screen, shown while the account is signed out.
export function SignInView(_props: SignInProps) {
  return <main class="signin" />;
}
