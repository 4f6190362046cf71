import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { loadConfig } from '../src/shared/config.ts';
import { API, harness } from './helpers.ts';

describe('settings from the environment', () => {
  it('has defaults for everything', () => {
    const config = loadConfig({});
    assert.equal(config.port, 8000);
    assert.equal(config.accessTtlSeconds, 300);
    assert.equal(config.refreshTtlSeconds, 86400);
    assert.equal(config.demoPassword, 'korvel-demo');
    assert.equal(config.testControls, true);
    assert.equal(config.jwtSecretFromEnv, false);
    assert.deepEqual([config.seedPatients, config.seedMedications], [0, 0]);
    assert.notDeepEqual(loadConfig({}).jwtSecret, config.jwtSecret, 'a new random key each start');
  });

  it('reads every variable', () => {
    const config = loadConfig({
      PORT: '9100',
      JWT_SECRET: 'shared-key',
      ACCESS_TTL_SECONDS: '2.5',
      REFRESH_TTL_SECONDS: '60',
      DEMO_PASSWORD: 'other-demo',
      TEST_CONTROLS: '0',
      SEED_PATIENTS: '10000',
      SEED_MEDICATIONS: '5000',
      SEED_APPOINTMENTS: '20000',
      SEED_VISITS: '10000',
    });
    assert.equal(config.port, 9100);
    assert.deepEqual(config.jwtSecret, new TextEncoder().encode('shared-key'));
    assert.equal(config.jwtSecretFromEnv, true);
    assert.equal(config.accessTtlSeconds, 2.5);
    assert.equal(config.refreshTtlSeconds, 60);
    assert.equal(config.demoPassword, 'other-demo');
    assert.equal(config.testControls, false);
    assert.equal(config.seedPatients, 10000);
    assert.equal(config.seedMedications, 5000);
    assert.equal(config.seedAppointments, 20000);
    assert.equal(config.seedVisits, 10000);
  });

  const invalid = [
    { PORT: '80a' },
    { PORT: '70000' },
    { ACCESS_TTL_SECONDS: '0' },
    { ACCESS_TTL_SECONDS: 'soon' },
    { REFRESH_TTL_SECONDS: '-5' },
    { SEED_PATIENTS: '-1' },
    { SEED_PATIENTS: '10k' },
    { SEED_MEDICATIONS: '2.5' },
    { SEED_APPOINTMENTS: '2.5' },
    { SEED_VISITS: 'many' },
  ];
  for (const env of invalid) {
    it(`refuses ${JSON.stringify(env)}`, () => {
      assert.throws(() => loadConfig(env), new RegExp(Object.keys(env)[0]!));
    });
  }

  it('seeds the demo accounts with DEMO_PASSWORD', async () => {
    const h = await harness({ demoPassword: 'other-demo' });
    try {
      const signIn = (password: string) =>
        h.app.inject({ method: 'POST', url: `${API}/auth/token/`, payload: { email: 'admin@demo.korvel.test', password } });
      assert.equal((await signIn('other-demo')).statusCode, 200);
      assert.equal((await signIn('korvel-demo')).statusCode, 401);
    } finally {
      await h.app.close();
    }
  });

  it('lets two servers with the same JWT_SECRET accept each other’s tokens', async () => {
    const key = new TextEncoder().encode('shared-key');
    const [one, two] = [await harness({ jwtSecret: key }), await harness({ jwtSecret: key })];
    try {
      const session = (
        await one.app.inject({ method: 'POST', url: `${API}/auth/token/`, payload: { email: 'admin@demo.korvel.test', password: 'korvel-demo' } })
      ).json();
      const response = await two.app.inject({
        method: 'GET',
        url: `${API}/accounts/me/`,
        headers: { authorization: `Bearer ${session.access}` },
      });
      assert.equal(response.statusCode, 200);
    } finally {
      await one.app.close();
      await two.app.close();
    }
  });
});
