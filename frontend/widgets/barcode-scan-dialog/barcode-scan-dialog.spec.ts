import { BreakpointObserver } from '@angular/cdk/layout';
import { TestBed } from '@angular/core/testing';
import { MatDialogRef } from '@angular/material/dialog';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { fr } from '../../i18n/fr';
import { BarcodeReaderLoader, CameraCodeReader, CameraControls, FrameCallback } from './barcode-reader';
import { BarcodeScanDialog, cameraFailureState } from './barcode-scan-dialog';
import { BarcodeScanner } from './barcode-scanner';

/**
 * A camera that behaves as the real reader does: frames call back before and
 * after the start resolves, frames without a code call back with an error,
 * and the tracks end only through a `stop` of any of the controls.
 */
class FakeCamera implements CameraCodeReader {
  starts: MediaStreamConstraints[] = [];
  live = false;
  /** For each stop of the camera, whether the video element still showed its stream. */
  stopsWhileShown: boolean[] = [];
  private video: HTMLVideoElement | undefined;
  private callback: FrameCallback | undefined;
  private start: { resolve: (controls: CameraControls) => void; reject: (error: unknown) => void } | undefined;

  decodeFromConstraints(constraints: MediaStreamConstraints, video: HTMLVideoElement, callback: FrameCallback): Promise<CameraControls> {
    this.starts.push(constraints);
    this.live = true;
    this.video = video;
    this.callback = callback;
    return new Promise((resolve, reject) => (this.start = { resolve, reject }));
  }

  private controls(): CameraControls {
    return {
      stop: () => {
        this.stopsWhileShown.push(!!this.video?.srcObject);
        this.live = false;
      },
    };
  }

  /** The camera's one track, ended by a stop of the controls or of the track itself. */
  readonly track = { readyState: 'live', stop: () => (this.track.readyState = 'ended') };

  /**
   * The stream goes to the video element once the camera gives one, before
   * the first frame; the element then starts loading it, as a browser's does.
   */
  show(): void {
    this.video!.srcObject = { id: 'camera', getTracks: () => [this.track] } as unknown as MediaStream;
    this.video!.dispatchEvent(new Event('loadstart'));
  }

  /** A frame; with a text when it holds a code. */
  frame(text?: string): void {
    this.show();
    this.callback!(text === undefined ? undefined : { getText: () => text }, text === undefined ? new Error('no code') : undefined, this.controls());
  }

  started(): void {
    this.show();
    this.start!.resolve(this.controls());
  }

  refused(error: unknown): void {
    this.live = false;
    this.start!.reject(error);
  }
}

function withMediaDevices(present: boolean): void {
  Object.defineProperty(navigator, 'mediaDevices', {
    configurable: true,
    value: present ? { getUserMedia: () => Promise.reject(new Error('not used')) } : undefined,
  });
}

async function render(options: { handset?: boolean; loader?: () => Promise<CameraCodeReader> } = {}) {
  const camera = new FakeCamera();
  const dialogRef = { close: vi.fn() };
  const load = vi.fn(options.loader ?? (() => Promise.resolve(camera)));
  TestBed.configureTestingModule({
    providers: [
      provideNoopAnimations(),
      provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } }),
      { provide: MatDialogRef, useValue: dialogRef },
      { provide: BarcodeReaderLoader, useValue: { load } },
    ],
  });
  const transloco = TestBed.inject(TranslocoService);
  transloco.setTranslation(fr, 'fr');
  transloco.setActiveLang('fr');
  vi.spyOn(TestBed.inject(BreakpointObserver), 'isMatched').mockReturnValue(options.handset ?? false);
  const fixture = TestBed.createComponent(BarcodeScanDialog);
  const element: HTMLElement = fixture.nativeElement;
  document.body.appendChild(element);
  const settle = async () => {
    await new Promise((resolve) => setTimeout(resolve));
    await fixture.whenStable();
  };
  await settle();
  const input = element.querySelector<HTMLInputElement>('input')!;
  return {
    fixture,
    element,
    camera,
    load,
    dialogRef,
    input,
    settle,
    /** The status line: its icon, if any, and its text. */
    status: () => {
      const line = element.querySelector('[role="status"]')!;
      const icon = line.querySelector('mat-icon')?.textContent?.trim() ?? null;
      return [icon, line.textContent!.replace(icon ?? '', '').trim()];
    },
    showsCamera: () => element.querySelector('video') !== null,
    confirmButton: () => element.querySelector<HTMLButtonElement>('button.confirm')!,
    async type(text: string) {
      input.value = text;
      input.dispatchEvent(new Event('input'));
      await fixture.whenStable();
    },
    async pressEnter() {
      input.form!.requestSubmit();
      await fixture.whenStable();
    },
    closedWith: () => dialogRef.close.mock.calls,
  };
}

describe('cameraFailureState', () => {
  it.each([
    { label: 'a refused permission', error: new DOMException('Permission denied', 'NotAllowedError'), state: 'denied' },
    { label: 'an insecure page', error: new DOMException('Insecure', 'SecurityError'), state: 'denied' },
    { label: 'no camera', error: new DOMException('Requested device not found', 'NotFoundError'), state: 'unavailable' },
    { label: 'no camera matching the constraints', error: { name: 'OverconstrainedError', constraint: '' }, state: 'unavailable' },
    { label: 'a camera in use', error: new DOMException('Could not start video source', 'NotReadableError'), state: 'unavailable' },
    { label: 'a reader that did not load', error: new TypeError('Failed to fetch dynamically imported module'), state: 'unavailable' },
    { label: 'a bare value', error: 'NotAllowedError', state: 'unavailable' },
    { label: 'nothing', error: undefined, state: 'unavailable' },
  ])('$label → $state', ({ error, state }) => {
    expect(cameraFailureState(error)).toBe(state);
  });
});

describe('BarcodeScanDialog', () => {
  beforeEach(() => withMediaDevices(true));
  afterEach(() => {
    withMediaDevices(false);
    document.body.replaceChildren();
  });

  it('asks for the rear camera, video only, and shows its states from opening to scanning', async () => {
    const dialog = await render();
    expect(dialog.camera.starts).toEqual([{ video: { facingMode: { ideal: 'environment' } }, audio: false }]);
    expect([dialog.status(), dialog.showsCamera()]).toEqual([[null, 'Ouverture de la caméra…'], true]);

    dialog.camera.started();
    await dialog.settle();
    expect([dialog.status(), dialog.showsCamera()]).toEqual([
      [null, 'Placez le code-barres ou le carré DataMatrix de la boîte dans le cadre.'],
      true,
    ]);
  });

  it('ignores frames without a code, then closes once with the first code of two, the camera stopped', async () => {
    const dialog = await render();
    dialog.camera.started();
    await dialog.settle();

    dialog.camera.frame();
    dialog.camera.frame();
    expect(dialog.closedWith()).toEqual([]);

    dialog.camera.frame('3400930000120');
    dialog.camera.frame('5012345678900');
    expect(dialog.closedWith()).toEqual([['3400930000120']]);
    expect(dialog.camera.live).toBe(false);
  });

  it('takes a code decoded before the camera start returned, once, with the camera stopped', async () => {
    const dialog = await render();
    dialog.camera.frame('3400930000120');
    expect(dialog.closedWith()).toEqual([['3400930000120']]);
    expect(dialog.camera.live).toBe(false);

    dialog.camera.started();
    await dialog.settle();
    expect(dialog.camera.live).toBe(false);
    expect(dialog.closedWith()).toHaveLength(1);
  });

  it.each([
    { label: 'its close button', close: (d: Dialog) => d.element.querySelector<HTMLButtonElement>('.app-dialog-header button')!.click(), calls: [[]] },
    { label: 'Esc or the backdrop (the dialog is destroyed)', close: (d: Dialog) => d.fixture.destroy(), calls: [] },
  ])('closed by $label while the camera starts: the start is stopped when it returns', async ({ close, calls }) => {
    const dialog = await render();
    close(dialog);
    dialog.camera.started();
    await dialog.settle();
    expect(dialog.camera.live).toBe(false);
    // The close button closes with nothing.
    expect(dialog.closedWith()).toEqual(calls);
  });

  it('closed while the reader loads: the camera is never asked for', async () => {
    let loaded!: (reader: CameraCodeReader) => void;
    const camera = new FakeCamera();
    const dialog = await render({ loader: () => new Promise((resolve) => (loaded = resolve)) });
    dialog.fixture.destroy();
    loaded(camera);
    await new Promise((resolve) => setTimeout(resolve));
    expect(camera.starts).toEqual([]);
  });

  it.each([
    { label: 'its close button', close: (d: Dialog) => d.element.querySelector<HTMLButtonElement>('.app-dialog-header button')!.click() },
    { label: 'Esc or the backdrop', close: (d: Dialog) => d.fixture.destroy() },
    { label: 'a typed code', close: async (d: Dialog) => (await d.type('12345678'), await d.pressEnter()) },
  ])('closed by $label while scanning: no track stays live', async ({ close }) => {
    const dialog = await render();
    dialog.camera.started();
    await dialog.settle();
    await close(dialog);
    expect(dialog.camera.live).toBe(false);
  });

  // WebKitGTK can freeze the page when a track ends while a video element
  // still plays it: the element lets go of the stream first, on every path.
  it.each([
    { label: 'the close button while scanning', run: async (d: Dialog) => (await startScanning(d), closeButton(d).click()) },
    { label: 'Esc or the backdrop while scanning', run: async (d: Dialog) => (await startScanning(d), d.fixture.destroy()) },
    { label: 'a code', run: async (d: Dialog) => (await startScanning(d), d.camera.frame('3400930000120')) },
    { label: 'a code before the start returned', run: async (d: Dialog) => (d.camera.frame('3400930000120'), await startScanning(d)) },
    { label: 'a close while the camera starts', run: async (d: Dialog) => (d.fixture.destroy(), await startScanning(d)) },
    {
      label: 'a close while the camera starts, its first frame a code',
      run: async (d: Dialog) => (d.fixture.destroy(), d.camera.frame('3400930000120'), await startScanning(d)),
    },
  ])('camera stopped after $label: the video showed the stream no more', async ({ run }) => {
    const dialog = await render();
    await run(dialog);
    expect(dialog.camera.live).toBe(false);
    expect(new Set(dialog.camera.stopsWhileShown)).toEqual(new Set([false]));
  });

  it('closed while the camera starts, the start never returning: the track ends once its stream reaches the video', async () => {
    const dialog = await render();
    dialog.fixture.destroy();
    dialog.camera.show();
    expect(dialog.camera.track.readyState).toBe('ended');
  });

  it('does nothing with a code typed after a camera result', async () => {
    const dialog = await render();
    dialog.camera.started();
    await dialog.settle();
    dialog.camera.frame('3400930000120');
    await dialog.type('99999999');
    await dialog.pressEnter();
    expect(dialog.closedWith()).toEqual([['3400930000120']]);
  });

  it('confirms a typed code trimmed, by Enter or the button, but never a blank one', async () => {
    const dialog = await render();
    expect(dialog.confirmButton().disabled).toBe(true);
    await dialog.type('   ');
    expect(dialog.confirmButton().disabled).toBe(true);
    await dialog.pressEnter();
    expect(dialog.closedWith()).toEqual([]);

    await dialog.type('  3400930000120 ');
    expect(dialog.confirmButton().disabled).toBe(false);
    dialog.confirmButton().click();
    await dialog.fixture.whenStable();
    expect(dialog.closedWith()).toEqual([['3400930000120']]);
  });

  it.each([
    { label: 'a refused permission', error: new DOMException('Permission denied', 'NotAllowedError'), status: 'Accès à la caméra refusé : autorisez-le dans les réglages, ou saisissez le code.' },
    { label: 'no camera', error: new DOMException('Requested device not found', 'NotFoundError'), status: 'Aucune caméra disponible : saisissez le code ou utilisez une douchette.' },
  ])('after $label: the camera box goes, the reason shows and typing still works', async ({ error, status }) => {
    const dialog = await render();
    dialog.camera.refused(error);
    await dialog.settle();
    expect([dialog.status(), dialog.showsCamera()]).toEqual([['no_photography', status], false]);

    await dialog.type('12345678');
    await dialog.pressEnter();
    expect(dialog.closedWith()).toEqual([['12345678']]);
  });

  it('without any camera access in the web view, says so and never loads the reader', async () => {
    withMediaDevices(false);
    const dialog = await render();
    expect([dialog.status(), dialog.showsCamera()]).toEqual([
      ['no_photography', 'Aucune caméra disponible : saisissez le code ou utilisez une douchette.'],
      false,
    ]);
    expect(dialog.load).not.toHaveBeenCalled();
  });

  it.each([
    { handset: false, focused: true },
    { handset: true, focused: false },
  ])('on a handset $handset, the typed-code field has the focus: $focused', async ({ handset, focused }) => {
    const dialog = await render({ handset });
    expect(document.activeElement === dialog.input).toBe(focused);
  });
});

type Dialog = Awaited<ReturnType<typeof render>>;

async function startScanning(dialog: Dialog): Promise<void> {
  dialog.camera.started();
  await dialog.settle();
}

function closeButton(dialog: Dialog): HTMLButtonElement {
  return dialog.element.querySelector<HTMLButtonElement>('.app-dialog-header button')!;
}

describe('BarcodeScanner', () => {
  beforeEach(() => withMediaDevices(true));
  afterEach(() => {
    withMediaDevices(false);
    document.body.replaceChildren();
  });

  function setUp() {
    const camera = new FakeCamera();
    TestBed.configureTestingModule({
      providers: [
        provideNoopAnimations(),
        provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } }),
        { provide: BarcodeReaderLoader, useValue: { load: () => Promise.resolve(camera) } },
      ],
    });
    TestBed.inject(TranslocoService).setTranslation(fr, 'fr');
    TestBed.inject(TranslocoService).setActiveLang('fr');
    return { camera, scanner: TestBed.inject(BarcodeScanner) };
  }

  const tick = () => new Promise((resolve) => setTimeout(resolve, 50));

  it('opens the dialog 520px wide, the typed-code field focused, and resolves with the code read', async () => {
    const { camera, scanner } = setUp();
    const code = scanner.scan();
    await tick();
    expect(document.querySelector<HTMLElement>('.cdk-overlay-pane')!.style.width).toBe('520px');
    expect(document.activeElement?.getAttribute('inputmode')).toBe('numeric');

    camera.started();
    await tick();
    camera.frame('3400930000120');
    expect(await code).toBe('3400930000120');
  });

  it('resolves with nothing when Esc closes the dialog, and leaves no track live', async () => {
    const { camera, scanner } = setUp();
    const code = scanner.scan();
    await tick();
    camera.started();
    await tick();
    document.activeElement!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', keyCode: 27, bubbles: true }));
    expect(await code).toBeUndefined();
    await tick();
    expect(camera.live).toBe(false);
  });
});
