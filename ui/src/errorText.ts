// The text shown for a rejected command: the native side rejects with a text;
// anything else is a fault of the page or the shell.
export function errorText(failure: unknown): string {
  if (typeof failure === 'string') return failure;
  if (failure instanceof Error) return failure.message;
  return 'That did not work.';
}
