import { Component } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';

// Holds the route until the page itself is built.
@Component({
  selector: 'app-stay-detail',
  imports: [TranslocoPipe],
  template: `<h1>{{ 'nav.stays' | transloco }}</h1>`,
})
export class StayDetail {}
