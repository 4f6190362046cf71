import { Component } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';

// Holds the route until the page itself is built.
@Component({
  selector: 'app-ward-board',
  imports: [TranslocoPipe],
  template: `<h1>{{ 'hospitalization.title' | transloco }}</h1>`,
})
export class WardBoard {}
