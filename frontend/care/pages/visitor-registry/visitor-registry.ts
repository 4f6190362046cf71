import { Component } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';

// Holds the route until the page itself is built.
@Component({
  selector: 'app-visitor-registry',
  imports: [TranslocoPipe],
  template: `<h1>{{ 'visitors.title' | transloco }}</h1>`,
})
export class VisitorRegistry {}
