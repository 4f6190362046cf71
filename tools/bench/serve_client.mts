/**
 * Serves a built client over http on a free loopback port, the way the
 * browser tests do, and prints its address; runs until it is stopped.
 *
 *     serve_client.mts CLIENT_DIR
 */
import { serveStatic } from '../../testing/browser/support/static-server.ts';

const root = process.argv[2];
if (!root) {
  console.error('usage: serve_client.mts CLIENT_DIR');
  process.exit(2);
}
const server = await serveStatic(root);
console.log(server.url);
for (const signal of ['SIGINT', 'SIGTERM'] as const) {
  process.once(signal, () => void server.close().then(() => process.exit(0)));
}
