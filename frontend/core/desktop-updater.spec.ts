import { TestBed } from '@angular/core/testing';
import { MatSnackBar } from '@angular/material/snack-bar';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { en } from '../i18n/en';
import { fr } from '../i18n/fr';
import { DesktopUpdater } from './desktop-updater';
import { BRIDGE_GLOBAL, NATIVE_COMMANDS, PRESENCE_FLAG } from './native/bridge-protocol';
import type { UpdateDescriptor } from './updater/updater-commands';

const CHECK = NATIVE_COMMANDS.checkUpdate;
const INSTALL = NATIVE_COMMANDS.downloadAndInstall;
const RESTART = NATIVE_COMMANDS.restart;

const UPDATE: UpdateDescriptor = {
  rid: 3,
  currentVersion: '1.2.7',
  version: '1.3.0-beta.2',
  date: '2025-06-02T08:00:00Z',
  body: 'Notes',
  rawJson: { version: '1.3.0-beta.2' },
};

type Answer = { value: unknown } | { error: unknown } | 'held';

interface Held {
  resolve(value: unknown): void;
  reject(error: unknown): void;
}

/** The host's page object: records calls, answers from a table, or holds an answer until the test settles it. */
class FakeHost {
  readonly calls: { command: string; args: unknown }[] = [];
  readonly channels: { onmessage: (message: unknown) => void }[] = [];
  private readonly held = new Map<string, Held>();

  constructor(private readonly answers: Record<string, Answer>) {}

  readonly invoke = (command: string, args?: unknown): Promise<unknown> => {
    this.calls.push({ command, args: args ?? {} });
    const answer = this.answers[command];
    if (answer === 'held') return new Promise((resolve, reject) => this.held.set(command, { resolve, reject }));
    if (answer && 'error' in answer) return Promise.reject(answer.error);
    return Promise.resolve(answer ? answer.value : null);
  };

  // The host's channel class, as the bridge script defines it.
  readonly Channel = ((host: FakeHost) =>
    class {
      readonly id = 90 + host.channels.length;
      constructor(readonly onmessage: (message: unknown) => void) {
        host.channels.push(this);
      }
    })(this);

  release(command: string, outcome: { value: unknown } | { error: unknown }): void {
    const held = this.held.get(command)!;
    if ('error' in outcome) held.reject(outcome.error);
    else held.resolve(outcome.value);
  }

  commands(): string[] {
    return this.calls.map((call) => call.command);
  }
}

const hostWindow = window as unknown as Record<string, unknown>;

function installHost(answers: Record<string, Answer>, inHost = true): FakeHost {
  const host = new FakeHost(answers);
  // A bridge object without the flag must still count as a plain browser.
  hostWindow[BRIDGE_GLOBAL] = host;
  if (inHost) hostWindow[PRESENCE_FLAG] = true;
  return host;
}

function notices() {
  return [...document.querySelectorAll('.mat-mdc-snack-bar-container')].map((notice) => ({
    text: notice.querySelector('.mat-mdc-simple-snack-bar .mat-mdc-snack-bar-label')?.textContent?.trim(),
    action: notice.querySelector('button')?.textContent?.trim() ?? null,
  }));
}

function pressAction(): void {
  (document.querySelector('.mat-mdc-snack-bar-container button') as HTMLButtonElement).click();
}

const settle = () => vi.advanceTimersByTimeAsync(0);

// A notice's clock starts once it is on screen, a few rendering ticks after it was asked for.
const RENDER_SLACK_MS = 50;

/** The notices on screen stay for `ms` and then leave. */
async function expectShownFor(ms: number, shown: ReturnType<typeof notices>): Promise<void> {
  expect(notices()).toEqual(shown);
  await vi.advanceTimersByTimeAsync(ms - RENDER_SLACK_MS);
  expect(notices()).toEqual(shown);
  await vi.advanceTimersByTimeAsync(2 * RENDER_SLACK_MS);
  expect(notices()).toEqual([]);
}

describe('DesktopUpdater', () => {
  let warn: ReturnType<typeof vi.spyOn>;
  let error: ReturnType<typeof vi.spyOn>;

  function setUp(lang: 'fr' | 'en' = 'fr'): DesktopUpdater {
    TestBed.configureTestingModule({
      providers: [provideNoopAnimations(), provideTransloco({ config: { availableLangs: ['fr', 'en'], defaultLang: 'fr' } })],
    });
    const transloco = TestBed.inject(TranslocoService);
    transloco.setTranslation(fr, 'fr');
    transloco.setTranslation(en, 'en');
    transloco.setActiveLang(lang);
    return TestBed.inject(DesktopUpdater);
  }

  /** Starts with the update prompt on screen. */
  async function prompted(answers: Record<string, Answer>): Promise<{ host: FakeHost; updater: DesktopUpdater }> {
    const host = installHost({ [CHECK]: { value: UPDATE }, ...answers });
    const updater = setUp();
    await updater.checkOnStartup();
    await settle();
    return { host, updater };
  }

  beforeEach(() => {
    vi.useFakeTimers();
    warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
  });

  afterEach(() => {
    TestBed.inject(MatSnackBar).dismiss();
    TestBed.resetTestingModule();
    delete hostWindow[BRIDGE_GLOBAL];
    delete hostWindow[PRESENCE_FLAG];
    vi.restoreAllMocks();
    vi.useRealTimers();
  });

  describe('checkOnStartup', () => {
    it('sends nothing outside the host, even where a bridge object is present', async () => {
      const host = installHost({ [CHECK]: { value: UPDATE } }, false);
      await setUp().checkOnStartup();
      await settle();

      expect(host.calls).toEqual([]);
      expect(notices()).toEqual([]);
    });

    it.each([
      { label: 'up to date', answer: { value: null }, warned: false },
      { label: 'the host refuses the check', answer: { error: `Command ${CHECK} not allowed by ACL` }, warned: true },
      { label: 'the manifest cannot be fetched', answer: { error: 'Could not fetch a valid release JSON from the remote' }, warned: true },
    ])('$label: one check and nothing on screen', async ({ answer, warned }) => {
      const host = installHost({ [CHECK]: answer });
      await setUp().checkOnStartup();
      await vi.advanceTimersByTimeAsync(60_000);

      expect(host.calls).toEqual([{ command: CHECK, args: {} }]);
      expect(notices()).toEqual([]);
      expect(warn.mock.calls).toEqual(warned ? [['Vérification des mises à jour impossible', (answer as { error: unknown }).error]] : []);
      expect(error).not.toHaveBeenCalled();
    });

    it.each([
      { lang: 'fr' as const, text: 'Une nouvelle version de Korvel (1.3.0-beta.2) est disponible.', action: 'Installer' },
      { lang: 'en' as const, text: 'A new version of Korvel (1.3.0-beta.2) is available.', action: 'Install' },
    ])('offers the new version ($lang) for 30 s', async ({ lang, text, action }) => {
      const host = installHost({ [CHECK]: { value: UPDATE } });
      await setUp(lang).checkOnStartup();
      await settle();
      await expectShownFor(30_000, [{ text, action }]);
      expect(host.commands()).toEqual([CHECK]);
    });

    it('replaced by another notice, the prompt is gone and its update is never installed', async () => {
      const { host } = await prompted({});
      TestBed.inject(MatSnackBar).open('Patient enregistré.', undefined, { duration: 3000 });
      await vi.advanceTimersByTimeAsync(60_000);

      expect(notices()).toEqual([]);
      expect(host.commands()).toEqual([CHECK]);
    });
  });

  describe('accepting the prompt', () => {
    it('shows the downloading notice, installs with the rid and a channel, and restarts only once installing returns', async () => {
      const { host } = await prompted({ [INSTALL]: 'held' });
      pressAction();
      await settle();

      const downloading = [{ text: 'Téléchargement de la mise à jour… Korvel redémarrera tout seul.', action: null }];
      expect(notices()).toEqual(downloading);
      expect(host.calls).toEqual([
        { command: CHECK, args: {} },
        { command: INSTALL, args: { onEvent: host.channels[0], rid: 3 } },
      ]);

      // Progress arrives while the download runs; nothing shows it.
      for (const message of [
        { event: 'Started', data: { contentLength: 4096 } },
        { event: 'Progress', data: { chunkLength: 4096 } },
        { event: 'Finished' },
      ]) {
        host.channels[0].onmessage(message);
      }
      await vi.advanceTimersByTimeAsync(600_000);
      expect(host.commands()).toEqual([CHECK, INSTALL]);
      expect(notices()).toEqual(downloading);

      host.release(INSTALL, { value: null });
      await settle();
      expect(host.calls.slice(2)).toEqual([{ command: RESTART, args: {} }]);
      expect(notices()).toEqual(downloading);
      expect(error).not.toHaveBeenCalled();
    });

    it.each([
      { label: 'the download or its signature fails', failing: INSTALL, reason: 'The signature verification failed', sent: [CHECK, INSTALL] },
      { label: 'the restart fails', failing: RESTART, reason: `Command ${RESTART} not allowed by ACL`, sent: [CHECK, INSTALL, RESTART] },
    ])('$label: the error on the console and the failure notice for 8 s', async ({ failing, reason, sent }) => {
      const { host } = await prompted({ [failing]: { error: reason } });
      pressAction();
      await settle();

      const failed = [{ text: 'La mise à jour n’a pas pu être installée. Réessayez au prochain démarrage.', action: null }];
      expect(host.commands()).toEqual(sent);
      expect(error.mock.calls).toEqual([[reason]]);
      await expectShownFor(8000, failed);
      expect(host.commands()).toEqual(sent);
      expect(warn).not.toHaveBeenCalled();
    });
  });
});
