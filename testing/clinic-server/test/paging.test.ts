import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { paginate } from '../src/shared/paging.ts';
import { API, harness, type Harness } from './helpers.ts';

let h: Harness;
let rows: number[] = [];
before(async () => {
  h = await harness();
  // A list route like every resource module will have.
  h.app.get(`${API}/rows/`, async (request) => paginate(request, rows));
});
after(() => h.app.close());

const range = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, i) => from + i);

async function list(query: string, language = 'en') {
  return h.app.inject({
    method: 'GET',
    url: `${API}/rows/${query}`,
    headers: { host: '127.0.0.1:8000', 'accept-language': language },
  });
}

const base = `http://127.0.0.1:8000${API}/rows/`;

describe('list envelope', () => {
  const pages = [
    { query: '', results: range(1, 20), next: `${base}?page=2`, previous: null },
    { query: '?page=1', results: range(1, 20), next: `${base}?page=2`, previous: null },
    { query: '?page=2', results: range(21, 40), next: `${base}?page=3`, previous: base },
    { query: '?page=3', results: range(41, 45), next: null, previous: `${base}?page=2` },
    { query: '?page_size=50', results: range(1, 45), next: null, previous: null },
    { query: '?page_size=10&page=5', results: range(41, 45), next: null, previous: `${base}?page_size=10&page=4` },
    { query: '?search=a+b&page=2', results: range(21, 40), next: `${base}?search=a+b&page=3`, previous: `${base}?search=a+b` },
    { query: '?page_size=abc', results: range(1, 20), next: `${base}?page_size=abc&page=2`, previous: null },
    { query: '?page_size=0', results: range(1, 20), next: `${base}?page_size=0&page=2`, previous: null },
  ];
  for (const page of pages) {
    it(`pages 45 rows with "${page.query}"`, async () => {
      rows = range(1, 45);
      const response = await list(page.query);
      assert.equal(response.statusCode, 200);
      assert.deepEqual(response.json(), {
        count: 45,
        next: page.next,
        previous: page.previous,
        results: page.results,
      });
    });
  }

  it('caps the page size at 1000 rows', async () => {
    rows = range(1, 1500);
    const body = (await list('?page_size=5000')).json();
    assert.equal(body.results.length, 1000);
    assert.equal(body.count, 1500);
  });

  it('answers an empty list with an empty first page', async () => {
    rows = [];
    assert.deepEqual((await list('')).json(), { count: 0, next: null, previous: null, results: [] });
    assert.equal((await list('?page=2')).statusCode, 404);
  });

  for (const page of ['4', '0', '-1', 'abc', '1.5']) {
    it(`answers page=${page} of 45 rows with 404 "Invalid page."`, async () => {
      rows = range(1, 45);
      const response = await list(`?page=${page}`);
      assert.equal(response.statusCode, 404);
      assert.deepEqual(response.json(), { code: 'invalid_page', detail: 'Invalid page.' });
    });
  }

  it('says "Invalid page." in French for a French request', async () => {
    rows = range(1, 5);
    assert.equal((await list('?page=9', 'fr-FR')).json().detail, 'Page invalide.');
  });
});
