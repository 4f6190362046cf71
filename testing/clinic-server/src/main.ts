import { API_PREFIX, buildApp } from './app.ts';
import { loadConfig } from './shared/config.ts';

const HOST = '127.0.0.1';

let config;
try {
  config = loadConfig();
} catch (error) {
  console.error(`clinic stand-in: ${(error as Error).message}`);
  process.exit(1);
}

const { app, context } = await buildApp(config);
// The stand-in sends no mail: the console is its outbox (and /__test__/activation-mail with the test controls on).
context.store.onMail = (mail) => console.log(`mail to ${mail.email}: ${mail.subject} — ${mail.body}`);
await app.listen({ host: HOST, port: config.port });
const address = app.server.address();
const port = typeof address === 'object' && address !== null ? address.port : config.port;

console.log(`clinic stand-in listening on http://${HOST}:${port}${API_PREFIX}/`);
console.log(
  `  token signing key: ${config.jwtSecretFromEnv ? 'from JWT_SECRET' : 'random for this run'}; ` +
    `access ${config.accessTtlSeconds} s, refresh ${config.refreshTtlSeconds} s; ` +
    `test controls ${config.testControls ? 'on at /__test__/' : 'off'}`,
);

for (const signal of ['SIGINT', 'SIGTERM'] as const) {
  process.once(signal, () => {
    void app.close().then(() => process.exit(0));
  });
}
