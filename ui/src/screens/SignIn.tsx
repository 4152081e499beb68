import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import { fireAndForget, type Bridge } from '../bridge';
import { Button } from '../components/Button';
import { GoogleMark } from '../components/GoogleMark';
import { Mark } from '../components/Mark';
import { errorText } from '../errorText';
import type { StateView } from '../view';

export interface SignInProps {
  view: StateView;
  bridge: Bridge;
}

// The sign-in screen, shown while the account is signed out. A successful
// sign-in changes nothing here: the next view moves the page to the main screen.
export function SignInView({ view, bridge }: SignInProps) {
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [submitting, setSubmitting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [waitingForBrowser, setWaitingForBrowser] = useState(false);
  const emailField = useRef<HTMLInputElement>(null);

  useLayoutEffect(() => emailField.current?.focus(), []);

  const signInWithBrowser = async () => {
    if (waitingForBrowser) return;
    setWaitingForBrowser(true);
    setError(null);
    try {
      await bridge.signInBrowser();
    } catch (failure) {
      // A cancel, in the app or in the browser, closes the wait silently.
      const text = errorText(failure);
      if (!text.startsWith('Cancelled')) setError(text);
      setWaitingForBrowser(false);
    }
  };

  const submit = async (event: Event) => {
    event.preventDefault();
    if (submitting) return;
    setSubmitting(true);
    setError(null);
    try {
      await bridge.signIn(email, password);
    } catch (failure) {
      setError(errorText(failure));
      setSubmitting(false);
    }
  };

  return (
    <main class="signin">
      <div class="brand">
        <Mark size={28} />
        <span>Zevra</span>
      </div>
      <section class="signin-card">
        <h1>Sign in to Zevra</h1>
        {waitingForBrowser ? (
          <div class="waiting">
            <p class="waiting-line">
              <span class="spinner" aria-hidden="true" />
              Waiting for your browser…
            </p>
            <p class="muted">Sign in there, then press Connect.</p>
            <Button onClick={() => fireAndForget(bridge.cancelBrowserSignIn())}>Cancel</Button>
          </div>
        ) : (
          <>
            {error !== null ? (
              <p class="form-error" role="alert">
                {error}
              </p>
            ) : (
              view.notice !== null && <p class="form-note">{view.notice}</p>
            )}
            <button type="button" class="btn btn-wide btn-google" onClick={signInWithBrowser}>
              <GoogleMark />
              Continue with Google
            </button>
            <div class="or">or</div>
            <form onSubmit={submit}>
              <div class="field">
                <div class="field-head">
                  <label for="email">Email</label>
                </div>
                <input
                  ref={emailField}
                  id="email"
                  type="email"
                  value={email}
                  onInput={(event) => setEmail(event.currentTarget.value)}
                  autocomplete="username"
                  autocapitalize="off"
                  autocorrect="off"
                  spellcheck={false}
                  required
                />
              </div>
              <div class="field">
                <div class="field-head">
                  <label for="password">Password</label>
                  <button type="button" class="text-btn" onClick={() => fireAndForget(bridge.openPage('reset'))}>
                    Forgot password?
                  </button>
                </div>
                <input
                  id="password"
                  type="password"
                  value={password}
                  onInput={(event) => setPassword(event.currentTarget.value)}
                  autocomplete="current-password"
                  required
                />
              </div>
              <Button kind="primary" type="submit" wide busy={submitting}>
                {submitting ? 'Signing in…' : 'Sign in'}
              </Button>
            </form>
            <p class="signin-swap">
              New to Zevra?{' '}
              <button type="button" class="link" onClick={() => fireAndForget(bridge.openPage('signup'))}>
                Create an account
              </button>
            </p>
          </>
        )}
      </section>
      <footer class="signin-foot">
        {!waitingForBrowser && (
          <p>
            Signed in on {__SERVICE_DOMAIN__}?{' '}
            <button type="button" class="link" onClick={signInWithBrowser}>
              Sign in with your browser
            </button>
          </p>
        )}
        {view.server_note !== null && <span class="server-note">{view.server_note}</span>}
      </footer>
    </main>
  );
}
