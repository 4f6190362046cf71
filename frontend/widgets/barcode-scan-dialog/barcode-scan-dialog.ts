import { BreakpointObserver } from '@angular/cdk/layout';
import {
  ChangeDetectionStrategy,
  Component,
  DestroyRef,
  ElementRef,
  afterNextRender,
  computed,
  inject,
  signal,
  viewChild,
} from '@angular/core';
import { FormField, form } from '@angular/forms/signals';
import { MatButtonModule } from '@angular/material/button';
import { MatDialogModule, MatDialogRef } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { TranslocoPipe } from '@jsverse/transloco';

import { HANDSET_QUERIES } from '../../core/display/handset';
import { BarcodeReaderLoader, CameraControls } from './barcode-reader';

export type CameraState = 'starting' | 'scanning' | 'denied' | 'unavailable';

/** The rear camera where there is one; never the microphone. */
export const CAMERA_CONSTRAINTS: MediaStreamConstraints = { video: { facingMode: { ideal: 'environment' } }, audio: false };

/**
 * Why the camera did not start: the user or the web view refused it, or there
 * is none to use (no device, no device matching the constraints, a reader that
 * did not load).
 */
export function cameraFailureState(error: unknown): 'denied' | 'unavailable' {
  const name = typeof error === 'object' && error !== null ? (error as { name?: unknown }).name : undefined;
  return name === 'NotAllowedError' || name === 'SecurityError' ? 'denied' : 'unavailable';
}

/** The web view offers a way to ask for a camera stream at all. */
export function cameraAccessOffered(media: Pick<Navigator, 'mediaDevices'> = navigator): boolean {
  return typeof media.mediaDevices?.getUserMedia === 'function';
}

/**
 * Reads one code: from the camera, from a hand-held reader that types it
 * followed by Enter, or typed by hand. Closes with the code's text, or with
 * nothing when the user closes it. However it closes, the camera is stopped
 * and a later code is ignored.
 */
@Component({
  selector: 'app-barcode-scan-dialog',
  imports: [FormField, MatButtonModule, MatDialogModule, MatFormFieldModule, MatIconModule, MatInputModule, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './barcode-scan-dialog.html',
  styleUrl: './barcode-scan-dialog.scss',
})
export class BarcodeScanDialog {
  private readonly dialogRef = inject<MatDialogRef<BarcodeScanDialog, string>>(MatDialogRef);
  private readonly readerLoader = inject(BarcodeReaderLoader);
  private readonly breakpoints = inject(BreakpointObserver);

  protected readonly cameraState = signal<CameraState>('starting');
  protected readonly showsCamera = computed(() => this.cameraState() === 'starting' || this.cameraState() === 'scanning');
  protected readonly manualCode = signal('');
  protected readonly manualForm = form(this.manualCode);
  protected readonly canConfirm = computed(() => this.manualCode().trim() !== '');

  private readonly video = viewChild<ElementRef<HTMLVideoElement>>('video');
  private readonly manualInput = viewChild.required<ElementRef<HTMLInputElement>>('manualInput');

  private controls: CameraControls | undefined;
  /** The video element the camera plays into, once it was handed to the reader. */
  private cameraVideo: HTMLVideoElement | undefined;
  /** Set at the first code or at destruction: from then on nothing is taken and the camera stays off. */
  private closed = false;

  constructor() {
    afterNextRender(() => {
      // A hand-held reader types as soon as the dialog is up; on a handset
      // the focus would only raise the on-screen keyboard over the camera.
      if (!this.breakpoints.isMatched([...HANDSET_QUERIES])) {
        this.manualInput().nativeElement.focus();
      }
      void this.startCamera();
    });
    inject(DestroyRef).onDestroy(() => this.stopCamera());
  }

  protected close(): void {
    this.stopCamera();
    this.dialogRef.close();
  }

  /**
   * The button, or Enter in the field. Enter is taken by the field itself:
   * a hand-held reader types its code and Enter faster than the page draws,
   * and the form's own Enter does nothing while the button is still drawn
   * disabled from before the first digit.
   */
  protected confirmManual(event: Event): void {
    event.preventDefault();
    const code = this.manualCode().trim();
    if (code !== '') {
      this.finish(code);
    }
  }

  private async startCamera(): Promise<void> {
    if (!cameraAccessOffered()) {
      this.cameraState.set('unavailable');
      return;
    }
    try {
      const reader = await this.readerLoader.load();
      if (this.closed) {
        return;
      }
      const video = this.video()?.nativeElement;
      if (!video) {
        this.cameraState.set('unavailable');
        return;
      }
      this.cameraVideo = video;
      const controls = await reader.decodeFromConstraints(CAMERA_CONSTRAINTS, video, (result, _frameError, frameControls) => {
        // A frame without a code calls back with an error: nothing to do.
        if (result) {
          this.finish(result.getText(), frameControls);
        }
      });
      if (this.closed) {
        // Closed while the camera was starting, or a code arrived first.
        this.stopLate(controls);
        return;
      }
      this.controls = controls;
      this.cameraState.set('scanning');
    } catch (error) {
      if (!this.closed) {
        this.cameraState.set(cameraFailureState(error));
      }
    }
  }

  /** The first code closes the dialog; the camera's own controls stop it even before the start has returned them. */
  private finish(code: string, frameControls?: CameraControls): void {
    if (this.closed) {
      if (frameControls) {
        this.stopLate(frameControls);
      }
      return;
    }
    this.stopCamera(frameControls);
    this.dialogRef.close(code);
  }

  private stopCamera(frameControls?: CameraControls): void {
    this.closed = true;
    const controls = this.controls;
    this.controls = undefined;
    this.releaseVideo();
    controls?.stop();
    if (frameControls && frameControls !== controls) {
      frameControls.stop();
    }
  }

  /** Controls of a start that came after the close: the camera stops at once. */
  private stopLate(controls: CameraControls): void {
    this.releaseVideo();
    controls.stop();
  }

  /**
   * The video element lets go of the camera's stream before its tracks stop:
   * WebKitGTK can freeze the page when a track ends while a video element
   * still plays it. The tracks are ended here too, without waiting for the
   * reader: a start still under way at the close hands its stream to the
   * video later, and the reader may wait seconds for it to play (or, when it
   * plays without telling, for ever) before it stops it; such a stream is let
   * go as soon as it reaches the video.
   */
  private releaseVideo(): void {
    const video = this.cameraVideo;
    if (!video) {
      return;
    }
    letGoOfStream(video);
    video.addEventListener('loadstart', () => letGoOfStream(video));
  }
}

function letGoOfStream(video: HTMLVideoElement): void {
  const stream = video.srcObject as Partial<MediaStream> | null;
  video.srcObject = null;
  if (typeof stream?.getTracks === 'function') {
    for (const track of stream.getTracks()) {
      track.stop();
    }
  }
}
