// The app mark: a rounded teal square with a glyph of two straight strokes.
export function Mark({ size }: { size: number }) {
  return (
    <svg class="mark" width={size} height={size} viewBox="0 0 24 24" aria-hidden="true" focusable="false">
      <rect class="mark__bg" width="24" height="24" rx="6.5" />
      <path
        class="mark__glyph"
        d="M8 8h8L8 16"
        fill="none"
        stroke-width="2.5"
        stroke-linecap="round"
        stroke-linejoin="round"
      />
    </svg>
  );
}
