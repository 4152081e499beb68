import type { ComponentChildren } from 'preact';
import { useEffect, useId } from 'preact/hooks';

export interface ModalProps {
  title: string;
  onClose: () => void;
  children?: ComponentChildren;
}

// A sheet over the whole window. Escape anywhere, or a press that starts on the
// backdrop itself, asks the owner to close it.
export function Modal({ title, onClose, children }: ModalProps) {
  const titleId = useId();

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onClose]);

  return (
    <div
      class="scrim"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div class="sheet" role="dialog" aria-modal="true" aria-labelledby={titleId}>
        <h2 id={titleId}>{title}</h2>
        {children}
      </div>
    </div>
  );
}
