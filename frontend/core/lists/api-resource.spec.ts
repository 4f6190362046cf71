import { HttpErrorResponse, provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { EnvironmentInjector, createEnvironmentInjector, runInInjectionContext, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { beforeEach, describe, expect, it } from 'vitest';

import { ApiRequest, ApiResource, apiResource } from './api-resource';
import { PagedList, emptyPage } from './paged-list';

const URL = 'http://127.0.0.1:8000/api/v1/patients/';

function page(...names: string[]): PagedList<string> {
  return { count: names.length, next: null, previous: null, results: names };
}

describe('apiResource', () => {
  let http: HttpTestingController;
  let injector: EnvironmentInjector;

  beforeEach(() => {
    TestBed.configureTestingModule({ providers: [provideHttpClient(), provideHttpClientTesting()] });
    http = TestBed.inject(HttpTestingController);
    // A page's own injector, so that a test can leave the page.
    injector = createEnvironmentInjector([], TestBed.inject(EnvironmentInjector));
  });

  function create<T>(request: () => ApiRequest, defaultValue: T): ApiResource<T> {
    return runInInjectionContext(injector, () => apiResource(request, { defaultValue }));
  }

  /**
   * Lets the resource send its request, or take in an answer. Not
   * `whenStable`: a request in flight keeps the application unstable.
   */
  async function settle(): Promise<void> {
    TestBed.tick();
    await new Promise((resolve) => setTimeout(resolve));
    TestBed.tick();
  }

  function state<T>(resource: ApiResource<T>) {
    return { value: resource.value(), isLoading: resource.isLoading(), error: resource.error() };
  }

  it('loads an address, holding the default until the answer arrives', async () => {
    const resource = create(() => URL, emptyPage<string>());
    await settle();
    const request = http.expectOne(URL);
    expect(request.request.method).toBe('GET');
    expect(state(resource)).toEqual({ value: emptyPage(), isLoading: true, error: undefined });

    request.flush(page('Awa'));
    await settle();
    expect(state(resource)).toEqual({ value: page('Awa'), isLoading: false, error: undefined });
  });

  it('sends the parameters as the query', async () => {
    create(() => ({ url: URL, params: { page: 2, search: 'awa diop', is_active: true } }), null);
    await settle();
    const request = http.expectOne((req) => req.url === URL);
    expect(request.request.urlWithParams).toBe(`${URL}?page=2&search=awa%20diop&is_active=true`);
  });

  it.each([undefined, null])('sends nothing and shows the default for a request of %s', async (nothing) => {
    const resource = create(() => nothing, [] as string[]);
    await settle();
    http.expectNone(() => true);
    expect(state(resource)).toEqual({ value: [], isLoading: false, error: undefined });
  });

  it('falls back to the default on failure and keeps the failure readable', async () => {
    const resource = create(() => URL, emptyPage<string>());
    await settle();
    http.expectOne(URL).flush({ detail: 'boom' }, { status: 503, statusText: 'Unavailable' });
    await settle();

    expect(resource.value()).toEqual(emptyPage());
    expect(resource.isLoading()).toBe(false);
    expect(resource.error()).toBeInstanceOf(HttpErrorResponse);
    expect((resource.error() as HttpErrorResponse).status).toBe(503);
  });

  it('cancels the older load when the request changes, and never shows its answer', async () => {
    const pageNumber = signal(1);
    const resource = create(() => ({ url: URL, params: { page: pageNumber() } }), emptyPage<string>());
    await settle();
    const first = http.expectOne(`${URL}?page=1`);
    first.flush(page('Awa'));
    await settle();

    pageNumber.set(2);
    await settle();
    const second = http.expectOne(`${URL}?page=2`);
    // The previous answer is not kept across a change of request.
    expect(state(resource)).toEqual({ value: emptyPage(), isLoading: true, error: undefined });

    pageNumber.set(3);
    await settle();
    expect(second.cancelled).toBe(true);
    http.expectOne(`${URL}?page=3`).flush(page('Moussa'));
    await settle();
    expect(resource.value()).toEqual(page('Moussa'));
  });

  it('loads again when a signal it read changes, even if the address comes out the same', async () => {
    const trigger = signal(0);
    create(() => (trigger(), URL), null);
    await settle();
    http.expectOne(URL).flush(page());
    await settle();

    trigger.set(1);
    await settle();
    http.expectOne(URL);
  });

  it('tries again after a failure when the request changes', async () => {
    const pageNumber = signal(1);
    const resource = create(() => ({ url: URL, params: { page: pageNumber() } }), emptyPage<string>());
    await settle();
    http.expectOne(`${URL}?page=1`).flush(null, { status: 0, statusText: 'Unknown Error' });
    await settle();

    pageNumber.set(2);
    await settle();
    expect(resource.error()).toBeUndefined();
    http.expectOne(`${URL}?page=2`).flush(page('Awa'));
    await settle();
    expect(resource.value()).toEqual(page('Awa'));
  });

  describe('reload', () => {
    it('asks again and keeps the last answer meanwhile', async () => {
      const resource = create(() => URL, emptyPage<string>());
      await settle();
      http.expectOne(URL).flush(page('Awa'));
      await settle();

      resource.reload();
      await settle();
      const again = http.expectOne(URL);
      expect(state(resource)).toEqual({ value: page('Awa'), isLoading: true, error: undefined });
      again.flush(page('Awa', 'Moussa'));
      await settle();
      expect(resource.value()).toEqual(page('Awa', 'Moussa'));
    });

    it('after a failure shows the default while it runs, then the answer', async () => {
      const resource = create(() => URL, emptyPage<string>());
      await settle();
      http.expectOne(URL).flush(null, { status: 500, statusText: 'Server Error' });
      await settle();

      resource.reload();
      await settle();
      const again = http.expectOne(URL);
      expect(state(resource)).toEqual({ value: emptyPage(), isLoading: true, error: undefined });
      again.flush(page('Awa'));
      await settle();
      expect(state(resource)).toEqual({ value: page('Awa'), isLoading: false, error: undefined });
    });

    it('does nothing while a load is in flight', async () => {
      const resource = create(() => URL, null);
      await settle();
      const pending = http.expectOne(URL);
      resource.reload();
      await settle();
      http.expectNone(URL);
      expect(pending.cancelled).toBe(false);
    });

    it('does nothing while idle', async () => {
      const resource = create(() => undefined, null);
      await settle();
      resource.reload();
      await settle();
      http.expectNone(() => true);
    });
  });

  it('cancels its load when the page goes away', async () => {
    create(() => URL, null);
    await settle();
    const pending = http.expectOne(URL);
    injector.destroy();
    expect(pending.cancelled).toBe(true);
  });
});
