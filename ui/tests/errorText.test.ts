import { expect, test } from 'vitest';
import { errorText } from '../src/errorText';

test.each<[string, unknown, string]>([
  ['a failure text', 'Wrong email or password.', 'Wrong email or password.'],
  ['an empty failure text', '', ''],
  ['an error object', new Error('Network is down'), 'Network is down'],
  ['an error subclass', new TypeError('Bad value'), 'Bad value'],
  ['an object with a message that is not an error', { message: 'x' }, 'That did not work.'],
  ['undefined', undefined, 'That did not work.'],
  ['null', null, 'That did not work.'],
  ['a number', 42, 'That did not work.'],
])('errorText of %s', (_case, failure, text) => {
  expect(errorText(failure)).toBe(text);
});
