/**
 * The test support's own promises that the client tests build on: a client in
 * a given time zone, a camera that shows a given video file, and the filter
 * that keeps the frame's own calls out of compared call lists.
 */
import assert from 'node:assert/strict';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import type { Browser } from 'playwright-core';

import { isBackgroundCall } from '../support/api-calls';
import { y4mFrame } from '../support/camera-codes';
import { API_BASE, closing, launchBrowser, openClient } from '../support/client';

let browser: Browser;
let folder: string;
before(async () => {
  browser = await launchBrowser();
  folder = await mkdtemp(join(tmpdir(), 'korvel-camera-'));
});
after(async () => {
  await browser?.close();
  await rm(folder, { recursive: true, force: true });
});

/** A one-frame video of one colour. */
function y4m(width: number, height: number, [y, u, v]: [number, number, number]): Buffer {
  return y4mFrame(Buffer.alloc(width * height, y), { width, height, u, v });
}

describe('time zone', () => {
  // 23:30 UTC on 1 March: still that day in Dakar, already 2 March in Tokyo.
  for (const { timeZone, day } of [
    { timeZone: 'Africa/Dakar', day: '2025-03-01' },
    { timeZone: 'Asia/Tokyo', day: '2025-03-02' },
  ]) {
    it(`${timeZone}: the page's calendar day is the zone's`, async () => {
      await closing(openClient(browser, { timeZone }), async (client) => {
        await client.open('/login');
        const seen = await client.page.evaluate(() => ({
          zone: Intl.DateTimeFormat().resolvedOptions().timeZone,
          day: new Date(Date.UTC(2025, 2, 1, 23, 30)).toLocaleDateString('en-CA'),
        }));
        assert.deepEqual(seen, { zone: timeZone, day });
      });
    });
  }
});

describe('camera', () => {
  it("shows the file's frames to the page, without asking", async () => {
    const file = join(folder, 'red.y4m');
    await writeFile(file, y4m(64, 48, [81, 90, 240]));
    await closing(openClient(browser, { camera: file }), async (client) => {
      await client.open('/login');
      const frame = await client.page.evaluate(async () => {
        const stream = await navigator.mediaDevices.getUserMedia({ video: true });
        const video = document.createElement('video');
        video.muted = true;
        video.srcObject = stream;
        await video.play();
        // A video outside the page is told of no frame it presents, in some
        // engines: its picture is looked at instead, until it has a size and
        // a frame drawn from it covers the canvas.
        const canvas = document.createElement('canvas');
        const context = canvas.getContext('2d', { willReadFrequently: true })!;
        const end = performance.now() + 10_000;
        for (;;) {
          if (video.videoWidth > 0) {
            canvas.width = video.videoWidth;
            canvas.height = video.videoHeight;
            context.drawImage(video, 0, 0);
            const [red, green, blue, alpha] = context.getImageData(canvas.width / 2, canvas.height / 2, 1, 1).data;
            if (alpha > 0) {
              stream.getTracks().forEach((track) => track.stop());
              return { width: canvas.width, height: canvas.height, red, green, blue };
            }
          }
          if (performance.now() > end) throw new Error(`no frame drawn in 10 s; the video is ${video.videoWidth} x ${video.videoHeight}`);
          await new Promise((later) => setTimeout(later, 20));
        }
      });
      assert.deepEqual({ width: frame.width, height: frame.height }, { width: 64, height: 48 });
      assert.ok(frame.red > 200 && frame.green < 60 && frame.blue < 60, `not red: ${JSON.stringify(frame)}`);
    });
  });

  for (const { file, refusal } of [
    { file: 'frame.png', refusal: /a camera file is a \.y4m or \.mjpeg video/ },
    { file: 'absent.y4m', refusal: /no camera file at/ },
  ]) {
    it(`refuses ${file} before starting a browser`, async () => {
      await assert.rejects(openClient(browser, { camera: join(folder, file) }), refusal);
    });
  }
});

describe('background calls', () => {
  for (const { method, address, background } of [
    { method: 'GET', address: '/api/v1/notifications/unread-count/', background: true },
    { method: 'GET', address: `${API_BASE}/clinics/1/`, background: true },
    { method: 'GET', address: '/api/v1/clinics/12/?fields=logo', background: true },
    // A page's own calls on the same resources stay in.
    { method: 'PATCH', address: '/api/v1/clinics/1/', background: false },
    { method: 'GET', address: '/api/v1/notifications/?page=1', background: false },
    { method: 'POST', address: '/api/v1/notifications/read-all/', background: false },
    { method: 'GET', address: '/api/v1/clinics/1/departments/', background: false },
    { method: 'GET', address: '/media/clinics/1/logo-light.svg', background: false },
  ]) {
    it(`${method} ${address}: ${background ? 'left out' : 'kept'}`, () => {
      assert.equal(isBackgroundCall(method, address), background);
    });
  }
});
