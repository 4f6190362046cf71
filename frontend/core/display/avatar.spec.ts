import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { describe, expect, it } from 'vitest';

import { Avatar, AvatarKind } from './avatar';

@Component({
  imports: [Avatar],
  template: `<app-avatar [src]="src()" [kind]="kind()" name="Awa Diop" [size]="56" />`,
})
class Host {
  readonly src = signal<string | null>('https://clinic.test/media/a.jpg');
  readonly kind = signal<AvatarKind>('patient');
}

async function render() {
  const fixture = TestBed.createComponent(Host);
  await fixture.whenStable();
  const element: HTMLElement = fixture.nativeElement;
  return { fixture, host: fixture.componentInstance, element };
}

describe('Avatar', () => {
  it('shows the photo, lazily, with the name as its text, in a circle of the given size', async () => {
    const { element } = await render();
    const img = element.querySelector('img')!;
    expect(img.getAttribute('src')).toBe('https://clinic.test/media/a.jpg');
    expect(img.alt).toBe('Awa Diop');
    expect(img.getAttribute('loading')).toBe('lazy');
    expect(img.getAttribute('decoding')).toBe('async');
    const circle = element.querySelector<HTMLElement>('app-avatar')!;
    expect([circle.style.width, circle.style.height]).toEqual(['56px', '56px']);
  });

  it('falls back to the silhouette when the photo fails, and tries a new address again', async () => {
    const { fixture, host, element } = await render();
    element.querySelector('img')!.dispatchEvent(new Event('error'));
    await fixture.whenStable();
    expect(element.querySelector('img')).toBeNull();
    expect(element.querySelector('[role="img"]')?.classList).toContain('kind-patient');

    host.src.set('https://clinic.test/media/b.jpg');
    await fixture.whenStable();
    expect(element.querySelector('img')?.getAttribute('src')).toBe('https://clinic.test/media/b.jpg');
  });

  it.each(['doctor', 'staff', 'patient'] as const)('without a photo shows the %s silhouette, labelled with the name', async (kind) => {
    const { fixture, host, element } = await render();
    host.src.set(null);
    host.kind.set(kind);
    await fixture.whenStable();
    const placeholder = element.querySelector('[role="img"]')!;
    expect(placeholder.getAttribute('aria-label')).toBe('Awa Diop');
    expect(placeholder.classList).toContain(`kind-${kind}`);
    expect(placeholder.classList).toContain('placeholder');
  });
});
