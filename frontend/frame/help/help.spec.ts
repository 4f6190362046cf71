import { TestBed } from '@angular/core/testing';
import { MatDialog, MatDialogRef } from '@angular/material/dialog';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import fr from '../../i18n/fr';
import { HelpPlayer, formatPlayTime, nextSpeed, transcriptParagraphs } from './help-player';
import { foldForSearch, searchHelp } from './help-search';
import { HelpLibrary, LISTENED_KEY, parseListened } from './help-library';
import { HELP_PANEL_ID, HelpService } from './help.service';

describe('the listened entry', () => {
  it.each([
    { raw: null, ids: [] },
    { raw: '["a","b"]', ids: ['a', 'b'] },
    { raw: '["a",3,null,"a"]', ids: ['a'] },
    { raw: 'not json', ids: [] },
    { raw: '{"a":true}', ids: [] },
    { raw: '"a"', ids: [] },
    { raw: '', ids: [] },
  ])('$raw gives $ids', ({ raw, ids }) => {
    expect(parseListened(raw)).toEqual(ids);
  });
});

describe('HelpLibrary and HelpService', () => {
  beforeEach(() => localStorage.clear());
  afterEach(() => vi.restoreAllMocks());

  function library(): HelpLibrary {
    TestBed.configureTestingModule({ providers: [provideNoopAnimations()] });
    return TestBed.inject(HelpLibrary);
  }

  function service(): HelpService {
    TestBed.configureTestingModule({ providers: [provideNoopAnimations()] });
    return TestBed.inject(HelpService);
  }

  it('adds each played id once, stored in the order played', () => {
    localStorage.setItem(LISTENED_KEY, '["connexion"]');
    const help = library();
    help.markListened('demarrer');
    help.markListened('connexion');
    help.markListened('demarrer');
    expect([...help.listened()]).toEqual(['connexion', 'demarrer']);
    expect(localStorage.getItem(LISTENED_KEY)).toBe('["connexion","demarrer"]');
  });

  it('keeps the set for the run when the storage refuses to write', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    const help = library();
    help.markListened('demarrer');
    expect(help.listened().has('demarrer')).toBe(true);
  });

  it('opens one panel for two presses, even while its code loads', async () => {
    const help = service();
    const dialog = TestBed.inject(MatDialog);
    // The dialog service stands in for the overlay: an opened panel stays known by its id.
    const panels = new Map<string, MatDialogRef<unknown>>();
    const open = vi.spyOn(dialog, 'open').mockImplementation((_component, config) => {
      const ref = {} as MatDialogRef<unknown>;
      panels.set(config?.id ?? '', ref);
      return ref;
    });
    vi.spyOn(dialog, 'getDialogById').mockImplementation((id) => panels.get(id));
    await Promise.all([help.open(), help.open()]);
    await help.open();
    expect(open).toHaveBeenCalledTimes(1);
    expect(open.mock.calls[0][1]).toMatchObject({ id: HELP_PANEL_ID, panelClass: expect.arrayContaining(['help-panel-dialog']) });
  });
});

describe('help search', () => {
  const capsules = [
    { title: 'Écouter une explication', text: 'Le bouton « Écouter ».' },
    { title: 'Facturer', text: 'Créer une facture.\nÉmettre.' },
    { title: 'Patients', text: 'Ajouter un patient et une facture.' },
  ];

  it.each([
    { query: '', titles: ['Écouter une explication', 'Facturer', 'Patients'] },
    { query: '   ', titles: ['Écouter une explication', 'Facturer', 'Patients'] },
    { query: 'ecouter', titles: ['Écouter une explication'] },
    { query: 'EMETTRE', titles: ['Facturer'] },
    { query: 'facture', titles: ['Facturer', 'Patients'] },
    { query: '  facture   patient ', titles: ['Patients'] },
    { query: 'facture absent', titles: [] },
  ])('"$query" keeps $titles', ({ query, titles }) => {
    expect(searchHelp(capsules, query).map((capsule) => capsule.title)).toEqual(titles);
  });

  it('folds case and accents, leaving other characters', () => {
    expect(foldForSearch('Déjà ÉCOUTÉE, ça-va')).toBe('deja ecoutee, ca-va');
  });
});

describe('player helpers', () => {
  it('cycles the speeds 1, 1.25, 1.5 and back to 1', () => {
    expect([nextSpeed(1), nextSpeed(1.25), nextSpeed(1.5)]).toEqual([1.25, 1.5, 1]);
  });

  it.each([
    { seconds: 0, text: '0:00' },
    { seconds: 5.9, text: '0:05' },
    { seconds: 65, text: '1:05' },
    { seconds: 600, text: '10:00' },
    { seconds: Number.NaN, text: '0:00' },
    { seconds: Number.POSITIVE_INFINITY, text: '0:00' },
  ])('shows $seconds s as $text', ({ seconds, text }) => {
    expect(formatPlayTime(seconds)).toBe(text);
  });

  it('makes one paragraph of each non-blank line', () => {
    expect(transcriptParagraphs('Un.\r\nDeux.\n\n  \nTrois.')).toEqual(['Un.', 'Deux.', 'Trois.']);
  });
});

describe('HelpPlayer', () => {
  afterEach(() => vi.restoreAllMocks());

  /** A player whose element's starts answer as `answers` says, one answer per start. */
  async function renderPlayer(answers: (() => Promise<void>)[], autoplay = true) {
    vi.spyOn(HTMLMediaElement.prototype, 'load').mockImplementation(() => undefined);
    vi.spyOn(HTMLMediaElement.prototype, 'pause').mockImplementation(() => undefined);
    const play = vi.spyOn(HTMLMediaElement.prototype, 'play').mockImplementation(() => (answers.shift() ?? (() => Promise.resolve()))());
    TestBed.configureTestingModule({
      providers: [
        provideNoopAnimations(),
        provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } }),
      ],
    });
    const transloco = TestBed.inject(TranslocoService);
    transloco.setTranslation(fr, 'fr');
    transloco.setActiveLang('fr');
    const fixture = TestBed.createComponent(HelpPlayer);
    fixture.componentRef.setInput('title', 'Aide');
    fixture.componentRef.setInput('text', 'Un.\nDeux.');
    fixture.componentRef.setInput('autoplay', autoplay);
    const played = vi.fn();
    fixture.componentInstance.played.subscribe(played);
    const setSrc = async (src: string | null) => {
      fixture.componentRef.setInput('src', src);
      await fixture.whenStable();
    };
    return { fixture, player: fixture.componentInstance, play, played, setSrc };
  }

  const refusal = (name: string) => () => Promise.reject(new DOMException('refused', name));

  it('stays paused with Play offered when autoplay is refused', async () => {
    const { player, played, setSrc } = await renderPlayer([refusal('NotAllowedError')]);
    await setSrc('/a.mp3');
    await Promise.resolve();
    expect(player.failed()).toBe(false);
    expect(player.playing()).toBe(false);
    expect(player.loading()).toBe(false);
    expect(played).not.toHaveBeenCalled();
  });

  it('does not fail the next capsule for a start cut short by it', async () => {
    let cutShort!: (error: unknown) => void;
    const { player, played, setSrc } = await renderPlayer([() => new Promise((_, reject) => (cutShort = reject))]);
    await setSrc('/a.mp3');
    await setSrc('/b.mp3');
    cutShort(new DOMException('interrupted by a new load request', 'AbortError'));
    await Promise.resolve();
    expect(player.failed()).toBe(false);
    expect(played).toHaveBeenCalledTimes(1);
  });

  it('fails on another refusal of the current recording, and a new one clears it', async () => {
    const { player, setSrc } = await renderPlayer([refusal('NotSupportedError')]);
    await setSrc('/a.mp3');
    await Promise.resolve();
    expect(player.failed()).toBe(true);
    await setSrc('/b.mp3');
    expect(player.failed()).toBe(false);
  });

  // The status after the element's events, in the order it sent them.
  it.each([
    { when: 'a start waits for data', events: ['play', 'waiting'], status: 'Chargement…' },
    { when: 'the data came and it plays', events: ['play', 'waiting', 'playing'], status: '0:00 / 0:00' },
    {
      when: 'a replay from the end has its data back without a "playing"',
      events: ['seeking', 'play', 'waiting', 'seeked', 'canplay', 'canplaythrough', 'timeupdate'],
      status: '0:00 / 0:00',
    },
    { when: 'playback stalls', events: ['play', 'playing', 'waiting'], status: 'Chargement…' },
    { when: 'it is paused while waiting', events: ['play', 'waiting', 'pause'], status: '0:00 / 0:00' },
  ])('shows "$status" when $when', async ({ events, status }) => {
    const { fixture, setSrc } = await renderPlayer([], false);
    await setSrc('/a.mp3');
    const root = fixture.nativeElement as HTMLElement;
    for (const type of events) root.querySelector('audio')!.dispatchEvent(new Event(type));
    await fixture.whenStable();
    expect(root.querySelector('.status')!.textContent!.trim()).toBe(status);
  });

  it('sets the speed on the element before it plays, and reports the start', async () => {
    const { fixture, player, play, played, setSrc } = await renderPlayer([], false);
    player.cycleSpeed();
    await setSrc('/a.mp3');
    expect(play).not.toHaveBeenCalled();
    const audio = (fixture.nativeElement as HTMLElement).querySelector('audio')!;
    player.togglePlay();
    expect(audio.playbackRate).toBe(1.25);
    await Promise.resolve();
    expect(played).toHaveBeenCalledTimes(1);
  });
});
