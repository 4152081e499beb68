import { cleanup, fireEvent, waitFor } from '@testing-library/preact';
import { afterEach, describe, expect, test } from 'vitest';
import { SignInView } from '../src/screens/SignIn';
import { viewWith } from './fakeShell';
import { deferred, renderScreen } from './screen';

afterEach(cleanup);

function signIn(answers: Parameters<typeof renderScreen>[2] = {}, notice: string | null = null) {
  const screen = renderScreen(SignInView, viewWith({ link: 'signed_out', notice }), answers);
  const { page } = screen;
  const email = page.container.querySelector<HTMLInputElement>('#email')!;
  const password = page.container.querySelector<HTMLInputElement>('#password')!;
  const type = (emailText: string, passwordText: string) => {
    fireEvent.input(email, { target: { value: emailText } });
    fireEvent.input(password, { target: { value: passwordText } });
  };
  const submitButton = () => page.container.querySelector<HTMLButtonElement>('button[type=submit]')!;
  const message = () => {
    const line = page.container.querySelector('.form-error, .form-note');
    return line && [line.className, line.textContent];
  };
  return { ...screen, email, password, type, submitButton, message };
}

describe('the form', () => {
  test('has its exact field attributes and focuses the email field', () => {
    const { email, password } = signIn();
    expect(document.activeElement).toBe(email);
    expect(
      ['type', 'autocomplete', 'autocapitalize', 'autocorrect', 'required'].map((name) =>
        email.getAttribute(name),
      ),
    ).toEqual(['email', 'username', 'off', 'off', '']);
    expect([password.type, password.getAttribute('autocomplete'), password.required]).toEqual([
      'password',
      'current-password',
      true,
    ]);
  });

  test('an empty or invalid email stops the submission; a password of spaces reaches sign_in', async () => {
    const { type, submitButton, calls, called } = signIn();
    for (const [emailText, passwordText] of [
      ['', 'secret'],
      ['ann@example.com', ''],
      ['not an address', 'secret'],
    ]) {
      type(emailText, passwordText);
      submitButton().click();
    }
    expect(calls).toEqual([]);

    type('Ann@Example.com', '   ');
    submitButton().click();
    await waitFor(() => expect(called('sign_in')).toEqual([{ name: 'sign_in', args: { email: 'Ann@Example.com', password: '   ' } }]));
  });

  test('one sign_in per attempt; the button is busy until the page moves on', async () => {
    const answer = deferred();
    const { type, submitButton, page, called } = signIn({ sign_in: () => answer.promise });
    type('ann@example.com', 'secret');
    fireEvent.submit(page.container.querySelector('form')!);
    fireEvent.submit(page.container.querySelector('form')!);
    expect(called('sign_in')).toHaveLength(1);
    expect([submitButton().textContent, submitButton().disabled]).toEqual(['Signing in…', true]);

    answer.resolve(null);
    await Promise.resolve();
    expect([submitButton().textContent, submitButton().disabled]).toEqual(['Signing in…', true]);
  });
});

describe('the message line', () => {
  test('shows the notice, then a failure in its place, and the notice again on a new attempt', async () => {
    const failure = deferred();
    let attempt = 0;
    const { type, page, message, email } = signIn(
      { sign_in: () => (++attempt === 1 ? Promise.reject('Wrong email or password.') : failure.promise) },
      'You were signed out. Sign in again.',
    );
    expect(message()).toEqual(['form-note', 'You were signed out. Sign in again.']);

    type('ann@example.com', 'nope');
    fireEvent.submit(page.container.querySelector('form')!);
    await waitFor(() => expect(message()).toEqual(['form-error', 'Wrong email or password.']));
    expect(page.getByRole('alert').textContent).toBe('Wrong email or password.');
    expect(email.value).toBe('ann@example.com');

    fireEvent.submit(page.container.querySelector('form')!);
    await waitFor(() => expect(message()).toEqual(['form-note', 'You were signed out. Sign in again.']));
  });

  test('is absent without a notice or an error', () => {
    expect(signIn().message()).toBeNull();
  });
});

describe('browser sign-in', () => {
  test.each([['Continue with Google'], ['Sign in with your browser']])('%s waits for the browser', async (label) => {
    const answer = deferred();
    const { page, called } = renderScreen(SignInView, viewWith({ link: 'signed_out', server_note: 'http://127.0.0.1:9' }), {
      sign_in_browser: () => answer.promise,
    });
    fireEvent.click(page.getByRole('button', { name: label }));
    expect(called('sign_in_browser')).toEqual([{ name: 'sign_in_browser', args: {} }]);
    expect(page.container.querySelector('.waiting-line')!.textContent).toBe('Waiting for your browser…');
    for (const gone of ['form', '.btn-google', '.signin-swap']) expect(page.container.querySelector(gone)).toBeNull();
    expect(page.queryByText(/Signed in on/)).toBeNull();
    expect(page.container.querySelector('.server-note')!.textContent).toBe('http://127.0.0.1:9');

    fireEvent.click(page.getByRole('button', { name: 'Cancel' }));
    expect(called('cancel_browser_sign_in')).toHaveLength(1);
    expect(page.container.querySelector('.waiting')).not.toBeNull(); // until sign_in_browser returns
  });

  test.each<[string, string, string | null]>([
    ['a cancel closes the wait silently', 'Cancelled in the browser.', null],
    ['another failure is shown', 'Could not reach Zevra.', 'Could not reach Zevra.'],
  ])('%s', async (_case, failure, shown) => {
    const answer = deferred();
    const { page, message } = signIn({ sign_in_browser: () => answer.promise });
    fireEvent.click(page.getByRole('button', { name: 'Continue with Google' }));
    answer.reject(failure);
    await waitFor(() => expect(page.container.querySelector('form')).not.toBeNull());
    expect(message()).toEqual(shown && ['form-error', shown]);
  });

  test('the foot names the web site of the built-in address', () => {
    const { page } = signIn();
    expect(page.container.querySelector('.signin-foot')!.textContent).toBe(
      `Signed in on ${__SERVICE_DOMAIN__}? Sign in with your browser`,
    );
  });
});
