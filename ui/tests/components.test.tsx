import { act, cleanup, fireEvent, render, renderHook } from '@testing-library/preact';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { Button, type ButtonProps } from '../src/components/Button';
import { Mark } from '../src/components/Mark';
import { Modal } from '../src/components/Modal';
import { useEverySecond } from '../src/useEverySecond';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('Modal', () => {
  const open = () => {
    const onClose = vi.fn();
    const page = render(
      <Modal title="Remove the helper?" onClose={onClose}>
        <p>Blocking stops.</p>
        <button type="button">Remove</button>
      </Modal>,
    );
    return { onClose, page };
  };

  test('is a modal dialog labelled by its title', () => {
    const { page } = open();
    const dialog = page.getByRole('dialog', { name: 'Remove the helper?' });
    expect(dialog.className).toBe('sheet');
    expect(dialog.getAttribute('aria-modal')).toBe('true');
    expect(dialog.parentElement!.className).toBe('scrim');
  });

  test.each<[string, boolean, (page: ReturnType<typeof open>['page']) => void]>([
    ['Escape anywhere', true, () => fireEvent.keyDown(document.body, { key: 'Escape' })],
    ['Escape inside the sheet', true, (page) => fireEvent.keyDown(page.getByText('Remove'), { key: 'Escape' })],
    ['another key', false, () => fireEvent.keyDown(document.body, { key: 'Enter' })],
    ['a press on the backdrop', true, (page) => fireEvent.mouseDown(page.container.querySelector('.scrim')!)],
    ['a press on the sheet', false, (page) => fireEvent.mouseDown(page.getByRole('dialog'))],
    ['a press inside the sheet', false, (page) => fireEvent.mouseDown(page.getByText('Blocking stops.'))],
    ['a release on the backdrop', false, (page) => fireEvent.mouseUp(page.container.querySelector('.scrim')!)],
  ])('%s closes it: %s', (_case, closes, gesture) => {
    const { onClose, page } = open();
    gesture(page);
    expect(onClose).toHaveBeenCalledTimes(closes ? 1 : 0);
  });

  test('Escape no longer closes it once it is gone', () => {
    const { onClose, page } = open();
    page.unmount();
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(onClose).not.toHaveBeenCalled();
  });
});

describe('Button', () => {
  test.each<[string, Partial<ButtonProps>, string, string]>([
    ['plain by default', {}, 'btn btn-plain', 'button'],
    ['soft', { kind: 'soft' }, 'btn btn-soft', 'button'],
    ['wide primary submit', { kind: 'primary', wide: true, type: 'submit' }, 'btn btn-primary btn-wide', 'submit'],
    ['danger', { kind: 'danger' }, 'btn btn-danger', 'button'],
  ])('%s', (_case, props, className, type) => {
    const onClick = vi.fn();
    const page = render(<Button {...props} onClick={onClick}>Go</Button>);
    const button = page.getByRole('button', { name: 'Go' });
    expect(button.className).toBe(className);
    expect(button.getAttribute('type')).toBe(type);
    fireEvent.click(button);
    expect(onClick).toHaveBeenCalledOnce();
  });

  test.each([
    [{}, false, 'false'],
    [{ busy: true }, true, 'true'],
    [{ disabled: true }, true, 'false'],
  ])('%o: disabled %s, aria-busy %s', (props, disabled, busy) => {
    const page = render(<Button {...props}>Go</Button>);
    const button = page.getByRole('button') as HTMLButtonElement;
    expect(button.disabled).toBe(disabled);
    expect(button.getAttribute('aria-busy')).toBe(busy);
  });
});

test('Mark is drawn at the given size and hidden from assistive technology', () => {
  const page = render(<Mark size={34} />);
  const svg = page.container.querySelector('svg.mark')!;
  expect([svg.getAttribute('width'), svg.getAttribute('height'), svg.getAttribute('viewBox')]).toEqual(['34', '34', '0 0 24 24']);
  expect(svg.getAttribute('aria-hidden')).toBe('true');
  expect(svg.getAttribute('focusable')).toBe('false');
  expect(svg.querySelector('rect.mark__bg')!.getAttribute('rx')).toBe('6.5');
  expect(svg.querySelector('.mark__glyph')!.getAttribute('stroke-width')).toBe('2.5');
});

describe('useEverySecond', () => {
  test('ticks every second while active, never while not', () => {
    vi.useFakeTimers({ now: 1_000_000 });
    const tick = vi.fn();
    const { rerender } = renderHook(({ active }) => useEverySecond(active, tick), { initialProps: { active: false } });
    act(() => {
      vi.advanceTimersByTime(5_000);
    });
    expect(tick).not.toHaveBeenCalled();

    rerender({ active: true });
    act(() => {
      vi.advanceTimersByTime(2_500);
    });
    expect(tick).toHaveBeenCalledTimes(2);

    rerender({ active: false });
    act(() => {
      vi.advanceTimersByTime(10_000);
    });
    expect(tick).toHaveBeenCalledTimes(2);
    expect(vi.getTimerCount()).toBe(0);
  });

  test('calls the latest tick it was given, on the one timer', () => {
    vi.useFakeTimers({ now: 1_000_000 });
    const first = vi.fn();
    const second = vi.fn();
    const { rerender } = renderHook(({ tick }) => useEverySecond(true, tick), { initialProps: { tick: first } });
    rerender({ tick: second });
    act(() => {
      vi.advanceTimersByTime(1_000);
    });
    expect([first.mock.calls.length, second.mock.calls.length, vi.getTimerCount()]).toEqual([0, 1, 1]);
  });

  test('sleeps while the page is hidden and wakes when it is shown', () => {
    vi.useFakeTimers({ now: 1_000_000 });
    let visibility: DocumentVisibilityState = 'visible';
    const visibilityState = vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
    const turn = (next: DocumentVisibilityState) => {
      visibility = next;
      act(() => {
        document.dispatchEvent(new Event('visibilitychange'));
      });
    };
    try {
      const tick = vi.fn();
      renderHook(() => useEverySecond(true, tick));
      turn('hidden');
      act(() => {
        vi.advanceTimersByTime(30_000);
      });
      expect(tick).not.toHaveBeenCalled();
      expect(vi.getTimerCount()).toBe(0);

      turn('visible');
      act(() => {
        vi.advanceTimersByTime(1_000);
      });
      expect(tick).toHaveBeenCalledTimes(1);
    } finally {
      visibilityState.mockRestore();
    }
  });
});
