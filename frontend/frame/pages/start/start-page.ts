import { Component } from '@angular/core';

@Component({
  selector: 'app-start-page',
  template: `
    <main class="card">
      <img src="brand/korvel-logo.png" width="96" height="96" alt="" />
      <h1>Korvel</h1>
    </main>
  `,
  styles: `
    :host {
      display: grid;
      place-items: center;
      min-height: 100dvh;
      padding: var(--space-6);
    }

    .card {
      display: flex;
      flex-direction: column;
      align-items: center;
      gap: var(--space-4);
      padding: var(--space-10) var(--space-16);
      background: var(--color-surface);
      border: 1px solid var(--color-border);
      border-radius: 16px;
      box-shadow: 0 1px 3px color-mix(in srgb, var(--color-neutral-900) 8%, transparent);
    }

    h1 {
      margin: 0;
      font-size: 2rem;
      font-weight: var(--font-weight-bold);
      color: var(--color-text-primary);
    }
  `,
})
export class StartPage {}
