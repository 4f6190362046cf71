import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { TestBed } from '@angular/core/testing';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { beforeEach, describe, expect, it } from 'vitest';

import { fr } from '../../i18n/fr';
import { environment } from '../environment';
import { PhotoService, PhotoTargets } from './photo.service';

describe('PhotoTargets', () => {
  it.each([
    { target: PhotoTargets.me(), path: '/accounts/me/photo/' },
    { target: PhotoTargets.staff(12), path: '/accounts/staff/12/photo/' },
    { target: PhotoTargets.patient(7), path: '/patients/7/photo/' },
  ])('$path under the API base', ({ target, path }) => {
    expect(target).toBe(`${environment.apiBaseUrl}${path}`);
  });
});

describe('PhotoService.apply', () => {
  let service: PhotoService;
  let http: HttpTestingController;
  const address = PhotoTargets.patient(7);
  const file = new File(['jpeg bytes'], 'awa.jpg', { type: 'image/jpeg' });

  beforeEach(() => {
    TestBed.configureTestingModule({
      providers: [provideHttpClient(), provideHttpClientTesting(), provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } })],
    });
    const transloco = TestBed.inject(TranslocoService);
    transloco.setTranslation(fr, 'fr');
    transloco.setActiveLang('fr');
    service = TestBed.inject(PhotoService);
    http = TestBed.inject(HttpTestingController);
  });

  it('sends nothing for no change', async () => {
    expect(await service.apply(address, null)).toBeNull();
    http.verify();
  });

  it('deletes the photo for "remove"', async () => {
    const done = service.apply(address, 'remove');
    const request = http.expectOne(address);
    expect(request.request.method).toBe('DELETE');
    request.flush(null, { status: 204, statusText: 'No Content' });
    expect(await done).toBeNull();
  });

  it('uploads a file as the "photo" part, followed by the extra text parts in order', async () => {
    const done = service.apply(address, file, { consent: 'true', source: 'form' });
    const request = http.expectOne(address);
    expect(request.request.method).toBe('POST');
    const body = request.request.body as FormData;
    expect(body).toBeInstanceOf(FormData);
    expect([...body.keys()]).toEqual(['photo', 'consent', 'source']);
    expect((body.get('photo') as File).name).toBe('awa.jpg');
    expect(body.get('consent')).toBe('true');
    request.flush({ photo: 'https://clinic.test/media/awa.jpg' });
    expect(await done).toBeNull();
  });

  it.each([
    { label: 'a server message', body: { code: 'bad', message: 'Image illisible.', field: 'photo' }, status: 400, text: 'Image illisible.' },
    {
      label: 'a bare status',
      body: null,
      status: 413,
      text: "La photo n'a pas pu être enregistrée. Les données envoyées sont trop volumineuses (erreur 413).",
    },
  ])('returns the message of a failure with $label, without throwing', async ({ body, status, text }) => {
    const done = service.apply(address, file);
    http.expectOne(address).flush(body, { status, statusText: 'Error' });
    expect(await done).toBe(text);
  });
});
