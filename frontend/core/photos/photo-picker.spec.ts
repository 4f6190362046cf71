import { Component, signal } from '@angular/core';
import { ComponentFixture, TestBed } from '@angular/core/testing';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { fr } from '../../i18n/fr';
import { PhotoChange } from './photo.service';
import { PhotoPicker } from './photo-picker';

@Component({
  imports: [PhotoPicker],
  template: `
    <app-photo-picker
      [currentSrc]="current()"
      kind="patient"
      name="Awa Diop"
      [requireConsent]="true"
      [(change)]="change"
      [(consent)]="consent"
    />
  `,
})
class PatientForm {
  readonly current = signal<string | null>(null);
  readonly change = signal<PhotoChange>(null);
  readonly consent = signal(false);
}

const MIB = 1024 * 1024;

function image(size: number, type = 'image/jpeg', name = 'photo.jpg'): File {
  return new File([new Uint8Array(size)], name, { type });
}

describe('PhotoPicker', () => {
  let fixture: ComponentFixture<PatientForm>;
  let element: HTMLElement;
  let form: PatientForm;
  let created: string[];
  let revoked: string[];

  beforeEach(async () => {
    created = [];
    revoked = [];
    // jsdom has no object addresses.
    vi.stubGlobal('URL', Object.assign(class extends URL {}, {
      createObjectURL: (file: File) => {
        const url = `blob:local/${file.name}-${created.length}`;
        created.push(url);
        return url;
      },
      revokeObjectURL: (url: string) => revoked.push(url),
    }));
    TestBed.configureTestingModule({
      providers: [provideNoopAnimations(), provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } })],
    });
    const transloco = TestBed.inject(TranslocoService);
    transloco.setTranslation(fr, 'fr');
    transloco.setActiveLang('fr');
    fixture = TestBed.createComponent(PatientForm);
    form = fixture.componentInstance;
    element = fixture.nativeElement;
    await fixture.whenStable();
  });

  afterEach(() => vi.unstubAllGlobals());

  async function choose(file: File | undefined): Promise<HTMLInputElement> {
    const chooser = element.querySelector<HTMLInputElement>('input[type="file"]')!;
    Object.defineProperty(chooser, 'files', { configurable: true, value: file ? [file] : [] });
    chooser.dispatchEvent(new Event('change'));
    await fixture.whenStable();
    return chooser;
  }

  async function click(selector: string): Promise<void> {
    element.querySelector<HTMLElement>(selector)!.click();
    await fixture.whenStable();
  }

  const view = () => ({
    img: element.querySelector('app-avatar img')?.getAttribute('src') ?? null,
    buttons: [...element.querySelectorAll('button')].map((button) => button.textContent?.replace(/\s+/g, ' ').trim()),
    error: element.querySelector('[role="alert"]')?.textContent ?? null,
    consentBox: element.querySelector('mat-checkbox') !== null,
  });

  it('offers to add a photo to a record without one, accepting PNG and JPEG only', () => {
    expect(view()).toEqual({ img: null, buttons: ['photo_camera Ajouter une photo'], error: null, consentBox: false });
    expect(element.querySelector('input[type="file"]')!.getAttribute('accept')).toBe('image/png,image/jpeg');
    expect(element.querySelector('.hint')?.textContent).toBe('PNG ou JPEG, 2 Mo maximum.');
  });

  describe('choosing a file', () => {
    it.each([
      { label: 'exactly 2 MiB', size: 2 * MIB, type: 'image/jpeg', error: null },
      { label: 'a PNG', size: 1000, type: 'image/png', error: null },
      { label: 'one byte over 2 MiB', size: 2 * MIB + 1, type: 'image/jpeg', error: "L'image ne doit pas dépasser 2 Mo." },
      { label: 'a 3 MB JPEG', size: 3 * MIB, type: 'image/jpeg', error: "L'image ne doit pas dépasser 2 Mo." },
      { label: 'a GIF', size: 1000, type: 'image/gif', error: 'Seuls les formats PNG et JPEG sont acceptés.' },
    ])('$label', async ({ size, type, error }) => {
      const earlier = image(10, 'image/png', 'earlier.png');
      await choose(earlier);
      const file = image(size, type);
      await choose(file);
      expect(view().error).toBe(error);
      // A refused file leaves the earlier choice in place.
      expect(form.change()).toBe(error ? earlier : file);
    });

    it('clears the chooser at once, so the same file can be chosen again', async () => {
      const chooser = await choose(image(10));
      expect(chooser.value).toBe('');
    });

    it('ignores a chooser closed without a file', async () => {
      await choose(undefined);
      expect(form.change()).toBeNull();
    });

    it('shows the new file at once over a stored photo, with change and remove', async () => {
      form.current.set('https://clinic.test/media/old.jpg');
      await fixture.whenStable();
      expect(view().img).toBe('https://clinic.test/media/old.jpg');

      await choose(image(10, 'image/jpeg', 'new.jpg'));
      expect(view()).toEqual({
        img: created[0],
        buttons: ['photo_camera Changer la photo', 'delete_outline Retirer la photo'],
        error: null,
        consentBox: true,
      });
    });

    it('unticks the consent box for each new file', async () => {
      await choose(image(10));
      await click('mat-checkbox input');
      expect(form.consent()).toBe(true);
      await choose(image(20));
      expect(form.consent()).toBe(false);
    });

    it('releases the local address of a file once it is replaced, and when the picker goes', async () => {
      await choose(image(10, 'image/jpeg', 'a.jpg'));
      await choose(image(10, 'image/jpeg', 'b.jpg'));
      expect(revoked).toEqual([created[0]]);
      fixture.destroy();
      expect(revoked).toEqual([created[0], created[1]]);
    });
  });

  describe('removing', () => {
    it('reports "remove" for a stored photo and shows the silhouette', async () => {
      form.current.set('https://clinic.test/media/old.jpg');
      await fixture.whenStable();
      await click('button.remove');
      expect(form.change()).toBe('remove');
      expect(view()).toEqual({ img: null, buttons: ['photo_camera Ajouter une photo'], error: null, consentBox: false });
      expect(element.querySelector('app-avatar [role="img"]')?.getAttribute('aria-label')).toBe('Awa Diop');
    });

    it('reports no change after dropping a file chosen for a record without a photo', async () => {
      await choose(image(10));
      await click('button.remove');
      expect(form.change()).toBeNull();
    });

    it('clears the error line', async () => {
      form.current.set('https://clinic.test/media/old.jpg');
      await choose(image(10, 'image/gif'));
      await click('button.remove');
      expect(view().error).toBeNull();
    });
  });
});
