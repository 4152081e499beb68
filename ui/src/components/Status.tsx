export type StatusClass = 'ok' | 'bad' | 'off' | 'wait';

// A coloured dot and its text: the header's link pill and, in strong type,
// the Blocking card's status line.
export function Status({ status, text, strong = false }: { status: StatusClass; text: string; strong?: boolean }) {
  const Tag = strong ? 'strong' : 'span';
  return (
    <Tag class={`status ${status}`}>
      <span aria-hidden="true" />
      {text}
    </Tag>
  );
}
