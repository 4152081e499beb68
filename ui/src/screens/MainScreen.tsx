import type { Bridge } from '../bridge';
import type { StateView } from '../view';

export interface MainProps {
  view: StateView;
  bridge: Bridge;
}

// The main screen, shown while an account is signed in.
export function MainView(_props: MainProps) {
  return <main class="main" />;
}
