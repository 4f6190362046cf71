import { Component } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';

// Holds the route until the page itself is built.
@Component({
  selector: 'app-ward-setup',
  imports: [TranslocoPipe],
  template: `<h1>{{ 'nav.wards' | transloco }}</h1>`,
})
export class WardSetup {}
