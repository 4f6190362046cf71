import { DOCUMENT } from '@angular/common';
import { Injectable, inject } from '@angular/core';

/**
 * Starts the client again from scratch. The language is fixed for a page
 * load, so a change of language goes through here; tests replace it, since a
 * real reload would end them.
 */
@Injectable({ providedIn: 'root' })
export class PageLoader {
  private readonly location = inject(DOCUMENT).location;

  reload(): void {
    this.location.reload();
  }

  open(address: string): void {
    this.location.assign(address);
  }
}
