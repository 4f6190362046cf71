/**
 * The client calls the clinic server at the address it was built with; in the
 * tests, the worker's own stand-in answers, on a port of its own. Chromium
 * sends its plain-HTTP requests through this small proxy (all but those to
 * the client's own files), which hands the calls to the clinic server's
 * address to the stand-in and any other request on to where it was going.
 *
 * Intercepting the calls in the browser instead cost a round trip through the
 * test process for each one, and intercepting turns the browser's cache off
 * for the whole context, so every page loaded the client's scripts again.
 */
import { type IncomingMessage, type ServerResponse, Agent, createServer, request } from 'node:http';
import type { AddressInfo } from 'node:net';

const agent = new Agent({ keepAlive: true });

export interface ApiProxy {
  port: number;
  close(): void;
}

/** Starts the proxy that sends what is addressed to `apiOrigin` to `standIn` instead. */
export function startApiProxy(apiOrigin: string, standIn: string): Promise<ApiProxy> {
  const api = new URL(apiOrigin);
  const stand = new URL(standIn);
  const server = createServer((incoming: IncomingMessage, outgoing: ServerResponse) => {
    // A request to a proxy names its whole address.
    const address = new URL(incoming.url ?? '/', apiOrigin);
    const to = address.host === api.host ? stand : address;
    const forwarded = request(
      {
        agent,
        host: to.hostname,
        port: to.port,
        method: incoming.method,
        path: `${address.pathname}${address.search}`,
        headers: incoming.headers,
      },
      (answer) => {
        outgoing.writeHead(answer.statusCode ?? 502, answer.rawHeaders);
        answer.pipe(outgoing);
      },
    );
    // The stand-in gone, or the page closed under the call: the page sees a failed request.
    forwarded.on('error', () => outgoing.destroy());
    incoming.on('error', () => forwarded.destroy());
    incoming.pipe(forwarded);
  });
  // HTTPS goes through a tunnel, which this proxy does not open: it fails as an unreachable address would.
  server.on('connect', (_request, socket) => socket.destroy());
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      server.unref();
      resolve({ port: (server.address() as AddressInfo).port, close: () => server.close() });
    });
  });
}

/** Chromium's switches for that proxy, with the client's own origins (`direct`) reached without it. */
export function proxySwitches(proxyPort: number, direct: string[]): string[] {
  // Chromium never sends loopback addresses through a proxy unless told to.
  const bypass = ['<-loopback>', ...direct.map((origin) => new URL(origin).host)];
  return [`--proxy-server=http://127.0.0.1:${proxyPort}`, `--proxy-bypass-list=${bypass.join(';')}`];
}
