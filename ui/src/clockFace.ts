import type { SessionView } from './view';

// Every text a tick can need, made once: "0".."59" and "00".."59".
const PLAIN = Array.from({ length: 60 }, (_, n) => String(n));
const PADDED = PLAIN.map((text) => text.padStart(2, '0'));

const LEAD = 0;
const MINUTES = 1;
const COLON = 2;
const SECONDS = 3;
const SUFFIX = 4;

// A session's clock ("Paused", m:ss or h:mm:ss, then " left" or " over" when
// planned) drawn into an element as five texts, each rewritten only when it
// changes and only with strings made beforehand. The clock is the one part
// of the window that changes every second: drawn this way, a clock that runs
// for hours leaves the web view nothing to collect.
export class ClockFace {
  private readonly texts: Text[];
  private readonly shown: string[] = ['', '', '', '', ''];
  private hours = 0;
  private hoursLead = '';

  constructor(element: HTMLElement) {
    this.texts = this.shown.map(() => element.appendChild(document.createTextNode('')));
  }

  show(session: SessionView, now: number): void {
    if (session.paused_at_ms !== null) {
      this.write(LEAD, 'Paused');
      this.write(MINUTES, '');
      this.write(COLON, '');
      this.write(SECONDS, '');
      this.write(SUFFIX, '');
      return;
    }
    // Open-ended, the time so far; else the time left, then the time over;
    // in whole seconds, rounded up.
    const elapsed = Math.max(0, now - session.started_at_ms - session.paused_ms);
    const planned = session.planned_min * 60_000;
    const open = planned <= 0;
    const total = Math.floor(((open ? elapsed : Math.abs(planned - elapsed)) + 999) / 1000);
    const hours = Math.floor(total / 3600);
    const minutes = Math.floor((total % 3600) / 60);
    this.write(LEAD, hours > 0 ? this.leadFor(hours) : '');
    this.write(MINUTES, hours > 0 ? PADDED[minutes] : PLAIN[minutes]);
    this.write(COLON, ':');
    this.write(SECONDS, PADDED[total % 60]);
    this.write(SUFFIX, open ? '' : planned > elapsed ? ' left' : ' over');
  }

  // "h:", made once an hour.
  private leadFor(hours: number): string {
    if (hours !== this.hours) {
      this.hours = hours;
      this.hoursLead = `${hours}:`;
    }
    return this.hoursLead;
  }

  private write(part: number, text: string): void {
    if (this.shown[part] === text) return;
    this.shown[part] = text;
    this.texts[part].data = text;
  }
}
