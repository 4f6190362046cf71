import { Component } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';

// Holds the route until the page itself is built.
@Component({
  selector: 'app-settings',
  imports: [TranslocoPipe],
  template: `<h1>{{ 'nav.settings' | transloco }}</h1>`,
})
export class Settings {}
