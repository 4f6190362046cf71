import {
  ChangeDetectionStrategy,
  Component,
  ElementRef,
  computed,
  effect,
  input,
  output,
  signal,
  untracked,
  viewChild,
} from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatIconModule } from '@angular/material/icon';
import { MatSliderModule } from '@angular/material/slider';
import { TranslocoPipe } from '@jsverse/transloco';

export const HELP_SPEEDS = [1, 1.25, 1.5] as const;
export type HelpSpeed = (typeof HELP_SPEEDS)[number];

/** 1 → 1.25 → 1.5 → 1. */
export function nextSpeed(speed: HelpSpeed): HelpSpeed {
  return HELP_SPEEDS[(HELP_SPEEDS.indexOf(speed) + 1) % HELP_SPEEDS.length];
}

/** Whole minutes, a colon and the seconds on two digits: 65 → "1:05". */
export function formatPlayTime(seconds: number): string {
  const whole = Number.isFinite(seconds) && seconds > 0 ? Math.floor(seconds) : 0;
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, '0')}`;
}

/** One paragraph per non-blank line. */
export function transcriptParagraphs(text: string): string[] {
  return text.split(/\r?\n/).filter((line) => line.trim() !== '');
}

let nextId = 0;

/** A capsule's recording with its own controls, and its text as the transcript. */
@Component({
  selector: 'app-help-player',
  imports: [MatButtonModule, MatIconModule, MatSliderModule, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './help-player.html',
  styleUrl: './help-player.scss',
})
export class HelpPlayer {
  readonly title = input.required<string>();
  readonly text = input.required<string>();
  readonly src = input<string | null>(null);
  readonly autoplay = input(false);
  readonly played = output<void>();

  readonly playing = signal(false);
  readonly loading = signal(false);
  readonly failed = signal(false);
  readonly current = signal(0);
  readonly duration = signal(0);
  readonly speed = signal<HelpSpeed>(1);

  protected readonly headingId = `help-player-title-${nextId++}`;
  protected readonly paragraphs = computed(() => transcriptParagraphs(this.text()));
  protected readonly timeLine = computed(() => `${formatPlayTime(this.current())} / ${formatPlayTime(this.duration())}`);
  protected readonly speedText = computed(() => `${this.speed()}×`);

  private readonly audio = viewChild<ElementRef<HTMLAudioElement>>('audio');
  /** The element and address last set up, so that a repeated notice starts nothing twice. */
  private loaded: { element: HTMLAudioElement; src: string } | null = null;

  constructor() {
    effect(() => {
      const src = this.src();
      const element = this.audio()?.nativeElement ?? null;
      untracked(() => this.setUp(src, element));
    });
  }

  private setUp(src: string | null, element: HTMLAudioElement | null): void {
    if (element && src && this.loaded?.element === element && this.loaded.src === src) return;
    this.failed.set(false);
    this.current.set(0);
    this.duration.set(0);
    this.playing.set(false);
    this.loading.set(false);
    if (!element || !src) {
      this.loaded = null;
      return;
    }
    this.loaded = { element, src };
    // Set here rather than bound, so that the element holds the new address before any start below.
    element.src = src;
    if (this.autoplay()) this.start();
  }

  togglePlay(): void {
    const element = this.audio()?.nativeElement;
    if (!element) return;
    if (element.paused) this.start();
    else element.pause();
  }

  private start(): void {
    const element = this.audio()?.nativeElement;
    const src = this.src();
    if (!element || !src) return;
    // A new address resets the rate to the default one: both carry the chosen speed.
    element.defaultPlaybackRate = this.speed();
    element.playbackRate = this.speed();
    if (element.readyState < HTMLMediaElement.HAVE_FUTURE_DATA) this.loading.set(true);
    element.play().then(
      () => {
        if (this.src() === src) this.played.emit();
      },
      (error: unknown) => this.refused(error, src),
    );
  }

  /**
   * Only a refusal of the address still playing counts: a start cut short by a
   * newer address or by a pause is no failure, and a start the browser's
   * autoplay policy refuses leaves the player paused, its play button offered.
   */
  private refused(error: unknown, src: string): void {
    if (this.src() !== src) return;
    const name = error instanceof DOMException ? error.name : '';
    if (name === 'AbortError') return;
    this.loading.set(false);
    this.playing.set(false);
    if (name !== 'NotAllowedError') this.failed.set(true);
  }

  protected onPosition(element: HTMLAudioElement): void {
    this.current.set(element.currentTime);
    if (Number.isFinite(element.duration)) this.duration.set(element.duration);
  }

  protected onPause(): void {
    this.playing.set(false);
    this.loading.set(false);
  }

  protected seek(value: number): void {
    const element = this.audio()?.nativeElement;
    if (!element || !Number.isFinite(value)) return;
    element.currentTime = value;
    this.current.set(value);
  }

  cycleSpeed(): void {
    const speed = nextSpeed(this.speed());
    this.speed.set(speed);
    const element = this.audio()?.nativeElement;
    if (element) {
      element.defaultPlaybackRate = speed;
      element.playbackRate = speed;
    }
  }
}
