import type { ComponentChildren } from 'preact';

export interface ButtonProps {
  kind?: 'plain' | 'soft' | 'primary' | 'danger';
  wide?: boolean;
  busy?: boolean;
  disabled?: boolean;
  type?: 'button' | 'submit';
  onClick?: () => void;
  children: ComponentChildren;
}

export function Button({ kind = 'plain', wide = false, busy = false, disabled = false, type = 'button', onClick, children }: ButtonProps) {
  return (
    <button
      type={type}
      class={`btn btn-${kind}${wide ? ' btn-wide' : ''}`}
      disabled={disabled || busy}
      aria-busy={busy}
      onClick={onClick}
    >
      {children}
    </button>
  );
}
